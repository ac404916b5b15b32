#pragma once

#include <set>
#include <string>

namespace process {

/// Kills (SIGKILL) every process of this user whose HOME is one of `homes` or lies inside one,
/// again and again until a look over /proc finds none (or a bounded number of rounds has
/// passed); returns how many it killed. A process started with one of these folders as HOME
/// hands it down to its descendants, so this finds them wherever they went: in a session of
/// their own, or reparented after the process that started them died.
int kill_processes_at_home(const std::set<std::string>& homes) noexcept;

}  // namespace process
