#pragma once

#include <string>

namespace process {

// The watchdog's own process and the POSIX calls around it; watchdog.h is its interface.

// Records on the pipe: one letter, the payload, a NUL (paths cannot hold one).
inline constexpr char kGroup = 'G';
inline constexpr char kGroupGone = 'g';
inline constexpr char kSandbox = 'S';
inline constexpr char kSandboxLeft = 's';
inline constexpr char kGoodbye = 'Q';

/// Forks the watchdog, named `name`, in a session of its own and no child of this process.
/// On success `records` is the write end of the pipe it reads its records from, and `gone` a
/// read end that reaches its end of file once the watchdog has ended, both close-on-exec.
bool launch_watchdog(const std::string& name, int& records, int& gone) noexcept;

/// Waits for the end of file on `gone`, for at most `limit_ms` milliseconds between reads.
void await_watchdog_end(int gone, int limit_ms) noexcept;

}  // namespace process
