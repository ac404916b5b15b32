#pragma once

#include <string>

#include "process/subprocess.h"

namespace support {

/// What a child wrote on its two output streams, and how it ended.
struct ChildOutcome {
    int code = -1;  ///< its exit code, 128 + the signal that ended it, or -1 when not waited for
    std::string out;
    std::string err;
    std::string wait_error;  ///< why it could not be waited for; empty when it was
};

/// Reads both output streams of `child` to their end, standard error on a thread of its own so
/// that neither pipe can fill up and stall the child, then waits for it. Its standard input is
/// left as it is.
ChildOutcome finish_child(process::Subprocess& child);

}  // namespace support
