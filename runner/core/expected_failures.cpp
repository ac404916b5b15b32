#include "runner/core/expected_failures.h"

#include <utility>

#include "process/whole_file.h"

namespace runner {
namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

/// The test name a line of a list holds; empty for a comment or a blank line.
std::string_view name_on(std::string_view line) {
    return trimmed(line.substr(0, line.find('#')));
}

bool is_test(std::span<const TestCase> registry, std::string_view name) {
    for (const TestCase& test : registry) {
        if (test.name == name) return true;
    }
    return false;
}

/// The lines of `text`, each with its line feed (a last line without one is kept as it is).
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return lines;
}

}  // namespace

std::variant<ExpectedFailures, std::vector<std::string>> read_expected_failures(
    const std::string& path, std::span<const TestCase> registry) {
    process::Result<std::string> read = process::read_whole_file(path);
    if (!read.ok()) return std::vector<std::string>{read.error().description};
    const std::string text = std::move(read).value();

    ExpectedFailures names;
    std::vector<std::string> errors;
    unsigned line = 0;
    for (std::string_view entry : lines_of(text)) {
        ++line;
        const std::string_view name = name_on(entry);
        if (name.empty()) continue;
        if (!is_test(registry, name)) {
            errors.push_back("cannot use " + path + ": line " + std::to_string(line) + ": '" +
                             std::string(name) + "' is not a test of this program");
            continue;
        }
        names.emplace(name);
    }
    if (!errors.empty()) return errors;
    return names;
}

void apply_expected_failure(TestResult& result) {
    switch (result.outcome) {
        case TestOutcome::failed:
            if (result.failure && !result.failure->error.empty()) {
                // Before the failure line, which ends the output as in every failure block.
                const std::string failure = failure_text(result.test->name, *result.failure);
                const std::size_t at = result.output.ends_with(failure)
                                           ? result.output.size() - failure.size()
                                           : result.output.size();
                result.output.insert(at,
                                     "this test is listed as an expected failure, but it "
                                     "failed with an error, not a verdict: " +
                                         result.failure->error + "\n");
                return;
            }
            result.outcome = TestOutcome::failed_as_expected;
            return;
        case TestOutcome::passed:
            result.outcome = TestOutcome::passed_unexpectedly;
            result.output += "test passed, but is listed as an expected failure\n";
            return;
        case TestOutcome::ignored:
        case TestOutcome::failed_as_expected:
        case TestOutcome::passed_unexpectedly:
            return;
    }
}

std::string updated_name_list(std::string_view existing, const std::set<std::string_view>& ran,
                              const std::set<std::string_view>& failed) {
    std::set<std::string_view> to_add = failed;
    std::vector<std::string> lines;
    for (std::string_view line : lines_of(existing)) {
        const std::string_view name = name_on(line);
        if (ran.contains(name)) {
            if (!failed.contains(name)) continue;
            to_add.erase(name);
        }
        lines.emplace_back(line);
        if (!lines.back().ends_with('\n')) lines.back() += '\n';
    }
    for (std::string_view name : to_add) {
        auto place = lines.begin();
        while (place != lines.end() && (name_on(*place).empty() || name_on(*place) < name)) {
            ++place;
        }
        // After the comments and blank lines that stand right before the first later name.
        lines.insert(place, std::string(name) + '\n');
    }
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

}  // namespace runner
