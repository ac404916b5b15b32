#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace process {

/// The names a user of this system knows the two interrupts by: "SIGINT" and "SIGTERM" on POSIX
/// systems, "Ctrl-C" and "Ctrl-Break" on Windows, where the run takes them as SIGINT and SIGTERM.
struct InterruptNames {
    const char* interrupt;
    const char* stop;
};
InterruptNames interrupt_names() noexcept;

/// Takes over the run's interrupts for as long as it lives: SIGINT and SIGTERM on POSIX systems;
/// on Windows Ctrl-C, taken as SIGINT, and Ctrl-Break or a closed console window, taken as
/// SIGTERM. Construct it before any other thread starts (on POSIX it blocks both signals in the
/// calling thread, which every later thread inherits); it waits for them on a thread of its own.
/// The first interrupt runs `on_signal` with its signal number, then ends the process with status
/// 128 + signal; a second one meanwhile ends the process at once with that status, and a watchdog
/// (watchdog.h), if the run started one, finishes the clean-up. Releasing it stops the waiting
/// thread and gives the interrupts back as they were.
class InterruptHandler {
  public:
    explicit InterruptHandler(std::function<void(int signal)> on_signal);
    ~InterruptHandler();
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

    /// Stops waiting for signals, unless one is being handled: then it never returns, as the
    /// handling ends the process. Safe to call more than once.
    void stop();

  private:
    enum class State { waiting, handling, stopped };
    /// What the platform family keeps while the handler holds the interrupts, to give them back
    /// as they were; each family's interrupt_handler.cpp defines it.
    struct Taken;
    void wait_for_signal();

    std::function<void(int)> on_signal_;
    std::unique_ptr<Taken> taken_;
    std::atomic<State> state_{State::waiting};
    std::thread thread_;
};

}  // namespace process
