#include "process/interrupt_handler.h"

#include "process/posix/interrupt_signals.h"

namespace process {

InterruptNames interrupt_names() noexcept {
    return {"SIGINT", "SIGTERM"};
}

struct InterruptHandler::Taken {
    unsigned already_blocked = 0;  ///< of SIGINT and SIGTERM, blocked before the handler took them
};

InterruptHandler::InterruptHandler(std::function<void(int)> on_signal)
    : on_signal_(std::move(on_signal)), taken_(std::make_unique<Taken>()) {
    taken_->already_blocked = block_interrupts();
    thread_ = std::thread([this] { wait_for_signal(); });
}

InterruptHandler::~InterruptHandler() {
    stop();
}

void InterruptHandler::stop() {
    if (!thread_.joinable()) return;
    State expected = State::waiting;
    if (state_.compare_exchange_strong(expected, State::stopped)) {
        // Wakes the waiting thread, which sees the stopped state and returns.
        wake_interrupt_waiter(thread_.native_handle());
    }
    // Otherwise a signal is being handled: its handling ends the process, so this never returns.
    thread_.join();
    unblock_interrupts(taken_->already_blocked);
}

void InterruptHandler::wait_for_signal() {
    const int signal = wait_for_interrupt();
    State expected = State::waiting;
    if (!state_.compare_exchange_strong(expected, State::handling)) return;
    // From here on a second signal must end the process at once: this thread is the only one
    // that does not block them, so the handler runs here, even in the middle of `on_signal_`.
    make_interrupts_immediate();
    on_signal_(signal);
    exit_for_signal(signal);
}

}  // namespace process
