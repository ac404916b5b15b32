#include "process/interrupt_handler.h"

#include <pthread.h>
#include <unistd.h>

namespace process {
namespace {

sigset_t interrupt_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

extern "C" void exit_at_once(int signal) {
    _exit(128 + signal);
}

}  // namespace

InterruptHandler::InterruptHandler(std::function<void(int)> on_signal)
    : on_signal_(std::move(on_signal)) {
    const sigset_t blocked = interrupt_signals();
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask_);
    thread_ = std::thread([this] { wait_for_signal(); });
}

void InterruptHandler::stop() {
    if (!thread_.joinable()) return;
    State expected = State::waiting;
    if (state_.compare_exchange_strong(expected, State::stopped)) {
        // Wakes the waiting thread, which sees the stopped state and returns: the signal is
        // blocked and taken by its sigwait, so it ends nothing.
        // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
        pthread_kill(thread_.native_handle(), SIGTERM);
    }
    // Otherwise a signal is being handled: its handling ends the process, so this never returns.
    thread_.join();
    sigset_t restore = interrupt_signals();
    for (int signal : {SIGINT, SIGTERM}) {
        if (sigismember(&previous_mask_, signal)) sigdelset(&restore, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &restore, nullptr);
}

void InterruptHandler::wait_for_signal() {
    const sigset_t waited = interrupt_signals();
    int signal = 0;
    while (sigwait(&waited, &signal) != 0) {
    }
    State expected = State::waiting;
    if (!state_.compare_exchange_strong(expected, State::handling)) return;
    // From here on a second signal must end the process at once: this thread is the only one
    // that does not block them, so the handler runs here, even in the middle of `on_signal_`.
    struct sigaction immediate {};
    immediate.sa_handler = exit_at_once;
    sigemptyset(&immediate.sa_mask);
    sigaction(SIGINT, &immediate, nullptr);
    sigaction(SIGTERM, &immediate, nullptr);
    pthread_sigmask(SIG_UNBLOCK, &waited, nullptr);
    on_signal_(signal);
    _exit(128 + signal);
}

}  // namespace process
