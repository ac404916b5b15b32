/*
 * Runs a test body and turns whatever leaves it, a return or an exception, into a TestResult.
 * run_with_retries calls run_one_test for each try; that passes what run_body caught to judge,
 * which applies should_fail. Between these steps an empty optional means success, so judge can
 * turn a failure into a pass by returning none, and a clean return into a failure. One log serves
 * every try, because run_one_test takes its output and warnings out each time.
 */
#include "runner/core/test_attempt.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>
#include <vector>

#include "runner/core/test_failure.h"
#include "runner/core/test_output.h"

namespace runner {
namespace {

std::string demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; if it
    // fails, the mangled name is used.
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

/// The test's own failure, or none when it returned.
std::optional<FailureInfo> run_body(const TestCase& test) {
    if (test.run == nullptr) return failure_at_definition(test, "test has no body");
    try {
        test.run();
        return std::nullopt;
    } catch (const TestFailure& failure) {
        return FailureInfo{failure.message, failure.where.file_name(), failure.where.line(),
                           failure.where.column(), failure.error};
    } catch (...) {
        // Must be called inside this handler, while the exception is still in flight.
        return failure_at_definition(test, describe_current_exception());
    }
}

/// Applies the row's should_fail expectation to what the body did.
std::optional<FailureInfo> judge(const TestCase& test, std::optional<FailureInfo> failure) {
    switch (test.should_fail.kind) {
        case ShouldFail::Kind::no:
            return failure;
        case ShouldFail::Kind::any_failure:
            if (failure) return std::nullopt;
            return failure_at_definition(test, "test did not fail as expected");
        case ShouldFail::Kind::message_contains: {
            const std::string expected(test.should_fail.expected_text);
            if (!failure) {
                return failure_at_definition(
                    test, "test did not fail as expected (expected a failure containing `" +
                              expected + "`)");
            }
            if (failure->message.find(expected) != std::string::npos) return std::nullopt;
            // Only the message is rewritten; the failure keeps its position and its error text.
            failure->message = "test failed, but not with the expected text\n  message: `" +
                               failure->message + "`\n expected: `" + expected + '`';
            return failure;
        }
    }
    return failure;
}

}  // namespace

std::string describe_current_exception() {
    try {
        // Rethrows the current exception to sort it by type; with none in flight this would end
        // the process through std::terminate.
        throw;
    } catch (const std::exception& error) {
        return "test threw " + demangle(typeid(error).name()) + ": " + error.what();
    } catch (...) {
        // Reads the type without a matching handler: `throw 42` is reported as type int. A null
        // type means the exception is not a C++ one.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return "test threw an exception of type " +
               (type != nullptr ? demangle(type->name()) : std::string("unknown"));
    }
}

TestResult run_one_test(const TestCase& test, TestLog& log) {
    TestResult result;
    result.test = &test;
    const auto started = std::chrono::steady_clock::now();
    std::optional<FailureInfo> failure;
    {
        const CaptureScope scope(&log);
        const TestClockScope clock;
        failure = judge(test, run_body(test));
        // Written while the scope is still open, so the text reaches the log before take_output
        // empties it below.
        if (failure) write_test_output(failure_text(test.name, *failure));
    }
    result.output = log.take_output();
    result.warnings = log.take_warnings();
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.outcome = failure ? TestOutcome::failed : TestOutcome::passed;
    result.failure = std::move(failure);
    return result;
}

TestResult run_with_retries(const TestCase& test, TestLog& log, unsigned tries_allowed) {
    std::vector<FailedTry> failed_tries;
    std::vector<std::string> warnings;
    double seconds = 0;
    for (unsigned attempt = 1;; ++attempt) {
        TestResult result = run_one_test(test, log);
        warnings.insert(warnings.end(), result.warnings.begin(), result.warnings.end());
        seconds += result.seconds;
        // With three tries allowed, a failure and then a pass return try_number 2 and one failed
        // try. The first try runs even when tries_allowed is 0.
        if (result.outcome != TestOutcome::failed || attempt >= tries_allowed) {
            result.seconds = seconds;
            result.try_number = attempt;
            result.tries_allowed = tries_allowed;
            result.failed_tries = std::move(failed_tries);
            result.warnings = std::move(warnings);
            return result;
        }
        // The failure is present here, since run_one_test sets the outcome to failed only when it
        // has one. The seconds kept are this try's alone.
        failed_tries.push_back(FailedTry{std::move(*result.failure), std::move(result.output),
                                         result.seconds, attempt});
    }
}

}  // namespace runner
