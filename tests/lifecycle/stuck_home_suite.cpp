// A suite whose one test passes but leaves a sandbox home that nothing can remove: a file of
// /proc stands in for it, since not even root may delete one. It guards its sandboxes as the
// suite does.

#include <array>

#include "process/sandbox_registry.h"
#include "runner/core/test_case.h"
#include "runner/run_tests.h"
#include "suite/fixture/sandbox_guard.h"

namespace {

void leaves_a_home_that_stays() {
    process::track_sandbox("/proc/version");
}

const std::array registry{runner::integration_test("leaves_a_home_that_stays",
                                                   {"tests/lifecycle/stuck_home_suite.cpp", 14, 6},
                                                   &leaves_a_home_that_stays)};

}  // namespace

int main(int argc, char** argv) {
    runner::RunnerExtension extension;
    fixture::guard_sandboxes(extension);
    return runner::run_tests(argc, argv, registry, extension);
}
