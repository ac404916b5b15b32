#include <chrono>
#include <optional>

#include "vorl/commands.h"
#include "vorl/console.h"
#include "vorl/identity.h"
#include "vorl/inbox.h"
#include "vorl/inbox_watch.h"
#include "vorl/perch_lookup.h"
#include "vorl/process_stamp.h"

namespace vorl {

namespace {

/// Prints and removes every pending message, oldest first; returns how many were printed.
/// A message is deleted only after it was printed whole: killed in between, this process
/// leaves a claim the next consumer puts back, so the message may be printed twice but is
/// never lost.
int drain(const Inbox& inbox) {
    int printed = 0;
    for (const std::string& name : inbox.pending_names()) {
        TakeOutcome outcome = inbox.take(name);
        switch (outcome.kind) {
            case TakeOutcome::Kind::taken:
                // A failed print throws and the claim's release puts the message back.
                outcome.claimed->message().print_for_poll();
                outcome.claimed->consume();
                ++printed;
                break;
            case TakeOutcome::Kind::gone:
                break;
            case TakeOutcome::Kind::unreadable:
                note("vorl: leaving unreadable message in place: " + outcome.problem);
                break;
            case TakeOutcome::Kind::unclaimed:
                note("vorl: leaving message in place: " + outcome.problem);
                break;
        }
    }
    return printed;
}

std::optional<std::chrono::steady_clock::time_point> deadline_after(std::optional<double> seconds) {
    if (!seconds) return std::nullopt;
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(*seconds));
}

ExitCode perch_stopped(const std::string& id) {
    note("vorl: perch " + id + " was stopped; poll ends");
    return ExitCode::perch_stopped;
}

}  // namespace

ExitCode run_poll(const Registry& registry, const Invocation& invocation) {
    const auto deadline = deadline_after(invocation.timeout_seconds);
    const std::string& id = invocation.ids[0];
    if (invocation.setup) {
        registry.register_perch(new_listener_record(id, current_process_id()));
        note("READY:" + id);
    } else {
        require_perch(registry, id);
    }
    // The watch exists before the first look, so nothing can arrive unseen in between.
    std::optional<InboxWatch> watch = InboxWatch::start(registry.perch_dir(id));
    if (!watch) return perch_stopped(id);
    const Inbox inbox(registry.perch_dir(id));
    bool announced = false;
    for (;;) {
        if (drain(inbox) > 0) return ExitCode::ok;
        if (!announced) {
            // Lets a caller (and the tests) see that from here on every arrival is noticed.
            note("WAITING:" + id);
            announced = true;
        }
        switch (watch->wait(deadline)) {
            case WakeReason::message_arrived:
                break;
            case WakeReason::perch_stopped:
                return perch_stopped(id);
            case WakeReason::timed_out:
                note("TIMEOUT:" + id);
                return ExitCode::poll_timeout;
        }
    }
}

}  // namespace vorl
