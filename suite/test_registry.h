#pragma once

#include <span>
#include <string_view>

#include "runner/core/test_case.h"
#include "suite/fixture/test_scope.h"

namespace suite {

/// Adds one row to the suite's registry. VORL_TEST makes one of these for every test, before
/// main starts; nothing adds a row later.
class TestRegistration {
  public:
    explicit TestRegistration(const runner::TestCase& row);
};

/// Every registered test, in byte order of name. Call it first from one thread (main does,
/// before any test starts); afterwards the rows never change.
std::span<const runner::TestCase> registry();

}  // namespace suite

/// Says what the test `name` checks, for tool authors who do not read its code: what it sets
/// up, what it runs and what it requires of the tool (exit codes, markers, files), in a few
/// sentences. Stands just before VORL_TEST(name), which puts it in the test's registry row;
/// a test without one does not compile.
#define VORL_DESCRIPTION(name, text) static constexpr std::string_view name##_description = text

/// Defines a suite test — a function without arguments or result — and registers it under its
/// own name, with the position of that name (column 11, just after "VORL_TEST(") and its
/// description. The body runs in a fixture::TestScope of its own (run_in_test_scope).
#define VORL_TEST(name)                                                                     \
    static void name##_body();                                                              \
    static void name() {                                                                    \
        fixture::run_in_test_scope(&name##_body);                                           \
    }                                                                                       \
    static const suite::TestRegistration name##_registration{runner::described(             \
        runner::integration_test(#name, runner::TestSite{__FILE__, __LINE__, 11}, &(name)), \
        name##_description)};                                                               \
    static void name##_body()
