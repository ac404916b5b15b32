#include "process/posix/interrupt_signals.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "process/child_registry.h"
#include "process/core/stopping.h"

namespace process {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM};

sigset_t interrupt_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kInterrupts) sigaddset(&set, signal);
    return set;
}

constexpr int kStartsLimitMs = 1000;

extern "C" void exit_at_once(int signal) {
    // A child that another thread has just started is not known to the watchdog, which ends
    // what the run leaves, until it is registered: no new start begins, and those under way
    // are let register (a spawn's time each; bounded, as the user asked to stop at once).
    enter_stopping();
    constexpr int kStepMs = 1;
    const timespec step{0, kStepMs * 1000000L};
    for (int waited = 0; waited < kStartsLimitMs && child_starts_pending(); waited += kStepMs) {
        ::nanosleep(&step, nullptr);
    }
    ::_exit(128 + signal);
}

}  // namespace

unsigned block_interrupts() noexcept {
    const sigset_t blocked = interrupt_set();
    sigset_t previous;
    sigemptyset(&previous);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    unsigned already = 0;
    for (unsigned i = 0; i < 2; ++i) {
        if (sigismember(&previous, kInterrupts[i]) == 1) already |= 1U << i;
    }
    return already;
}

void unblock_interrupts(unsigned already_blocked) noexcept {
    sigset_t restore;
    sigemptyset(&restore);
    for (unsigned i = 0; i < 2; ++i) {
        if ((already_blocked & (1U << i)) == 0) sigaddset(&restore, kInterrupts[i]);
    }
    pthread_sigmask(SIG_UNBLOCK, &restore, nullptr);
}

int wait_for_interrupt() noexcept {
    const sigset_t waited = interrupt_set();
    int signal = 0;
    while (sigwait(&waited, &signal) != 0) {
    }
    return signal;
}

void wake_interrupt_waiter(pthread_t thread) noexcept {
    // The signal is blocked in every thread and taken by the waiter's sigwait: it ends nothing.
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
    pthread_kill(thread, SIGTERM);
}

void make_interrupts_immediate() noexcept {
    struct sigaction immediate {};
    immediate.sa_handler = exit_at_once;
    sigemptyset(&immediate.sa_mask);
    for (int signal : kInterrupts) sigaction(signal, &immediate, nullptr);
    const sigset_t waited = interrupt_set();
    pthread_sigmask(SIG_UNBLOCK, &waited, nullptr);
}

void exit_for_signal(int signal) noexcept {
    ::_exit(128 + signal);
}

}  // namespace process
