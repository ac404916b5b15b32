#pragma once

#include <source_location>
#include <string>

namespace runner {

/// Thrown by a failing check; ends the test. Deliberately not a std::exception, so a
/// stray `catch (const std::exception&)` in a test cannot swallow it.
struct TestFailure {
    std::string message;
    std::source_location where;
    /// Set when the failure is an error of the test rather than a verdict on what it tests:
    /// why (e.g. the program under test could not be started). Empty for a verdict.
    std::string error{};
};

/// Ends the current test with `message`, recording the position of the failing check.
[[noreturn]] void raise_failure(std::string message,
                                std::source_location where = std::source_location::current());

}  // namespace runner
