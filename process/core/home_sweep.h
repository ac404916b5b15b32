#pragma once

#include <set>
#include <string>

namespace process {

/// Kills (SIGKILL) every process of this user whose HOME is one of `homes` or lies inside one,
/// again and again until a look over all processes finds none (or a bounded number of rounds
/// has passed); returns how many it killed. A process started with one of these folders as HOME
/// hands it down to its descendants, so this finds them wherever they went: in a session of
/// their own, or reparented after the process that started them died. Where the system lets
/// no process read another's environment (see finds_processes_by_home), it kills none.
int kill_processes_at_home(const std::set<std::string>& homes) noexcept;

/// Whether kill_processes_at_home can find processes on this system (Linux, through /proc).
bool finds_processes_by_home() noexcept;

}  // namespace process
