#pragma once

#include "tests/wrappers/tool_act.h"

namespace wrappers {

/// How the stand-in poller departs from the rules; all false/zero is a correct poller.
struct PollQuirks {
    bool wake_on_deferred = false;  ///< a deferred message ends the wait too
    bool echo_deferred = false;     ///< a deferred body is printed on arrival, the wait goes on
    bool drop_deferred_on_wake = false;  ///< on wake only the normal messages are printed
    int wake_exit_code = 0;
    int wake_delay_ms = 0;  ///< pause between the wake and the printing
    bool print_nothing = false;
    bool bodies_to_stderr = false;
    bool reply_to_only = false;  ///< print the sender line without the body
    bool never_end = false;
};

/// A small, independent stand-in for the tool's messaging (deliver, send, poll) with a mailbox
/// folder per perch under the data home and a 10 ms polling loop, so that a poller's faults can
/// be built without depending on how the reference tool stores messages. It takes `poll`, and
/// `deliver` and `send` that name their sender and a perch that the stand-in or the reference
/// tool knows: it stores the body (or drops it when `keep` is false) and says "SENT:TARGET".
/// Everything else it hands to the reference tool (nullopt), which answers an unknown target or
/// a caller it cannot resolve as the contract asks.
std::optional<int> stand_in(const Args& args, const PollQuirks& quirks, bool keep = true);

}  // namespace wrappers
