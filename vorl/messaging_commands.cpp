/*
 * Sends a message to a perch, or answers a perch and then clears its pending messages. Both
 * commands spool standard input, settle the sender's id and hand the body to deliver_to. A reply
 * also requires a readable pending message from the target; the names of those found are kept, and
 * the messages are taken and deleted once delivery has succeeded.
 */
#include <vector>

#include "vorl/body_spool.h"
#include "vorl/commands.h"
#include "vorl/console.h"
#include "vorl/inbox.h"
#include "vorl/perch_lookup.h"

namespace vorl {

ExitCode run_send(const Registry& registry, const Invocation& invocation) {
    // Read first: a writer feeding standard input must never meet a closed pipe.
    const BodySpool body = BodySpool::from_stdin();
    const std::string& target = invocation.ids[0];
    const std::string from = own_perch_id(registry, invocation, 1, "vorl send TARGET FROM");
    deliver_to(registry, target, from, body, invocation.deferred);
    note("SENT:" + target);
    return ExitCode::ok;
}

ExitCode run_reply(const Registry& registry, const Invocation& invocation) {
    const BodySpool body = BodySpool::from_stdin();
    const std::string& target = invocation.ids[0];
    const std::string my_id = own_perch_id(registry, invocation, 1, "vorl reply TARGET MY_ID");
    require_perch(registry, my_id);

    const Inbox inbox(registry.perch_dir(my_id));
    // Fixes what counts as answered: a message from the target that arrives after this listing
    // stays pending.
    std::vector<std::string> answered;
    for (const std::string& name : inbox.pending_names()) {
        std::string problem;
        const std::optional<StoredMessage> message = inbox.peek(name, problem);
        if (!problem.empty()) note("vorl: leaving unreadable message in place: " + problem);
        if (message && message->from() == target) answered.push_back(name);
    }
    if (answered.empty()) {
        note("NO_MESSAGES:" + target);
        return ExitCode::failure;
    }
    deliver_to(registry, target, my_id, body, false);
    // Only after the reply is stored: a failed reply leaves the question pending.
    for (const std::string& name : answered) {
        // Another consumer may have taken the message since the peek; claimed is then empty and
        // there is nothing to delete. Without consume(), releasing the claim would put the message
        // back.
        TakeOutcome outcome = inbox.take(name);
        if (outcome.claimed) outcome.claimed->consume();
    }
    note("REPLIED:" + target);
    return ExitCode::ok;
}

}  // namespace vorl
