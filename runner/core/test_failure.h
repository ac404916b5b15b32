#pragma once

#include <source_location>
#include <string>

namespace runner {

/// Thrown by a failing check; ends the test. Deliberately not a std::exception, so a
/// stray `catch (const std::exception&)` in a test cannot swallow it.
struct TestFailure {
    std::string message;
    std::source_location where;
};

/// Ends the current test with `message`, recording the position of the failing check.
[[noreturn]] void raise_failure(std::string message,
                                std::source_location where = std::source_location::current());

}  // namespace runner
