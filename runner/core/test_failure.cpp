/*
 * Throws the exception that run_body catches and turns into a FailureInfo.
 */
#include "runner/core/test_failure.h"

#include <utility>

namespace runner {

void raise_failure(std::string message, std::source_location where) {
    throw TestFailure{std::move(message), where};
}

}  // namespace runner
