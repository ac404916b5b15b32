#pragma once

namespace vorl {

/// Every exit status the tool uses.
enum class ExitCode : int {
    ok = 0,
    failure = 1,       ///< no such perch, identity not resolved, nothing to reply to, system error
    usage = 2,         ///< bad command line, invalid id, no data home
    poll_timeout = 3,  ///< poll --timeout ran out with nothing received
    perch_stopped = 4  ///< the perch a poll was waiting on was stopped
};

}  // namespace vorl
