#pragma once

#include <pthread.h>

namespace process {

// The POSIX signal calls behind InterruptHandler (interrupt_handler.h): posix/interrupt_handler.cpp
// waits for the interrupts through them.

/// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread it starts later;
/// returns which of the two it blocked already, for unblock_interrupts.
unsigned block_interrupts() noexcept;

/// Unblocks SIGINT and SIGTERM in the calling thread, but those in `already_blocked`.
void unblock_interrupts(unsigned already_blocked) noexcept;

/// Waits for a SIGINT or SIGTERM, which the calling thread must block, and returns it.
int wait_for_interrupt() noexcept;

/// Sends SIGTERM to `thread`, which wakes it from wait_for_interrupt.
void wake_interrupt_waiter(pthread_t thread) noexcept;

/// From now on a SIGINT or SIGTERM ends the process at once with status 128 + signal, once the
/// children being started are registered (child_registry.h); both are unblocked in the calling
/// thread, so that it is the one they reach.
void make_interrupts_immediate() noexcept;

/// Ends the process at once, with status 128 + `signal`, running no clean-up of this process.
[[noreturn]] void exit_for_signal(int signal) noexcept;

}  // namespace process
