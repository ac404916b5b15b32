#pragma once

#include <optional>
#include <string_view>

namespace runner {

/// What sort of test a registry row is.
enum class TestKind { unit, integration, documentation, other };

/// Whether a test is expected to fail, and how.
struct ShouldFail {
    enum class Kind { no, any_failure, message_contains };
    Kind kind = Kind::no;
    std::string_view expected_text{};  ///< only with message_contains
};

/// Where a test is defined: the position of its name in its definition (1-based).
struct TestSite {
    std::string_view source_file;
    unsigned line;
    unsigned column;
};

/// One row of a test registry: the test's name, how the runner treats it, where it is
/// defined, its body, and what it checks in words. A program fills its registry before it hands it
/// to the runner (at start-up, when its tests register themselves, or as a fixed table) and never
/// changes it during a run. Nothing in the runner reads `kind` or the end of the position; they
/// keep the row a whole account of the test: what sort it is, and where its name ends as well as
/// where it starts.
struct TestCase {
    std::string_view name;
    bool ignored = false;
    std::optional<std::string_view> ignore_reason{};
    ShouldFail should_fail{};
    std::string_view source_file{};
    unsigned start_line = 0;
    unsigned start_column = 0;
    unsigned end_line = 0;
    unsigned end_column = 0;
    TestKind kind = TestKind::integration;
    void (*run)() = nullptr;
    /// What the test sets up, runs and requires, in a few sentences for people who do not read
    /// its code; empty when the row has none. Listings and results files carry it.
    std::string_view description{};
};

/// A registry row for an integration test whose name stands at `site` in its definition.
constexpr TestCase integration_test(std::string_view name, const TestSite& site, void (*run)()) {
    return TestCase{name,
                    false,
                    std::nullopt,
                    ShouldFail{},
                    site.source_file,
                    site.line,
                    site.column,
                    site.line,
                    static_cast<unsigned>(site.column + name.size()),
                    TestKind::integration,
                    run};
}

/// `row` with `description`.
constexpr TestCase described(TestCase row, std::string_view description) {
    row.description = description;
    return row;
}

}  // namespace runner
