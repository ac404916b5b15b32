#pragma once

#include <set>
#include <string>

namespace process {

/// Kills (SIGKILL) every process of this user whose HOME is one of `homes` or lies inside one,
/// again and again until a look over /proc finds none (or a bounded number of rounds has
/// passed); returns how many it killed. Every tool process the suite starts gets its sandbox as
/// HOME and its descendants inherit it, so this finds them wherever they went: in a session of
/// their own, or reparented after the suite itself died.
int kill_processes_at_home(const std::set<std::string>& homes) noexcept;

}  // namespace process
