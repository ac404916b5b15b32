#include "report/test_status.h"

namespace report {
namespace {

/// Heavier first.
int weight(TestStatus status) {
    switch (status) {
        case TestStatus::error:
            return 8;
        case TestStatus::failed:
            return 7;
        case TestStatus::interrupted:
            return 6;
        case TestStatus::unexpectedly_passing:
            return 5;
        case TestStatus::expected_failure:
            return 4;
        case TestStatus::flaky:
            return 3;
        case TestStatus::passed:
            return 2;
        case TestStatus::ignored:
            return 1;
        case TestStatus::not_run:
            return 0;
    }
    return 0;
}

}  // namespace

Verdict verdict_of(TestStatus status) {
    switch (status) {
        case TestStatus::passed:
        case TestStatus::flaky:
        case TestStatus::unexpectedly_passing:
            return Verdict::pass;
        case TestStatus::failed:
        case TestStatus::error:
        case TestStatus::expected_failure:
        case TestStatus::interrupted:
            return Verdict::fail;
        case TestStatus::ignored:
        case TestStatus::not_run:
            return Verdict::none;
    }
    return Verdict::none;
}

std::string_view verdict_key(Verdict verdict) {
    switch (verdict) {
        case Verdict::pass:
            return "pass";
        case Verdict::fail:
            return "fail";
        case Verdict::none:
            return "none";
    }
    return "none";
}

std::string_view status_key(TestStatus status) {
    switch (status) {
        case TestStatus::passed:
            return "passed";
        case TestStatus::flaky:
            return "flaky";
        case TestStatus::failed:
            return "failed";
        case TestStatus::error:
            return "error";
        case TestStatus::expected_failure:
            return "expected-failure";
        case TestStatus::unexpectedly_passing:
            return "unexpectedly-passing";
        case TestStatus::ignored:
            return "ignored";
        case TestStatus::not_run:
            return "not-run";
        case TestStatus::interrupted:
            return "interrupted";
    }
    return "failed";
}

std::string_view status_label(TestStatus status) {
    switch (status) {
        case TestStatus::passed:
            return "\u2713 passed";
        case TestStatus::flaky:
            return "\u2713 passed (flaky)";
        case TestStatus::failed:
            return "\u2717 FAILED";
        case TestStatus::error:
            return "\u2717 ERROR";
        case TestStatus::expected_failure:
            return "\u2717 failed (expected)";
        case TestStatus::unexpectedly_passing:
            return "! passed unexpectedly";
        case TestStatus::ignored:
            return "\u2013 ignored";
        case TestStatus::not_run:
            return "\u00b7 not run";
        case TestStatus::interrupted:
            return "\u2717 interrupted";
    }
    return "\u2717 FAILED";
}

bool worse_than(TestStatus a, TestStatus b) {
    return weight(a) > weight(b);
}

}  // namespace report
