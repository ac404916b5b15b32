#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace process {

/// Takes over SIGINT and SIGTERM for as long as it lives. Construct it before any other
/// thread starts: it blocks both signals in the calling thread, which every later thread
/// inherits, and waits for them on a thread of its own. The first signal runs `on_signal` (which
/// must end the process); a second SIGINT or SIGTERM meanwhile ends the process at once with status
/// 128 + signal, and a watchdog (watchdog.h), if the run started one, finishes the clean-up.
/// Releasing it stops the waiting thread and unblocks SIGINT and SIGTERM again.
/// The names a user of this system knows the two interrupts by: "SIGINT" and "SIGTERM" on POSIX
/// systems, "Ctrl-C" and "Ctrl-Break" on Windows, where the run takes them as SIGINT and SIGTERM.
struct InterruptNames {
    const char* interrupt;
    const char* stop;
};
InterruptNames interrupt_names() noexcept;

class InterruptHandler {
  public:
    explicit InterruptHandler(std::function<void(int signal)> on_signal);
    ~InterruptHandler() { stop(); }
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

    /// Stops waiting for signals, unless one is being handled: then it never returns, as the
    /// handling ends the process. Safe to call more than once.
    void stop();

  private:
    enum class State { waiting, handling, stopped };
    void wait_for_signal();

    std::function<void(int)> on_signal_;
    unsigned already_blocked_ = 0;  ///< of SIGINT and SIGTERM, blocked before it took them
    std::atomic<State> state_{State::waiting};
    std::thread thread_;
};

}  // namespace process
