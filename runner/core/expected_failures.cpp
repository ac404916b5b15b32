#include "runner/core/expected_failures.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "process/file_descriptor.h"

namespace runner {
namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool is_test(std::span<const TestCase> registry, std::string_view name) {
    for (const TestCase& test : registry) {
        if (test.name == name) return true;
    }
    return false;
}

}  // namespace

std::variant<ExpectedFailures, std::string> read_expected_failures(
    const std::string& path, std::span<const TestCase> registry) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "re"),
                                                               &std::fclose);
    if (!file) return process::os_error("read " + path, errno).description;
    std::string text;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get())) {
        text.append(buffer, got);
    }
    if (std::ferror(file.get())) return process::os_error("read " + path, errno).description;

    ExpectedFailures names;
    std::string_view rest = text;
    for (unsigned line = 1; !rest.empty(); ++line) {
        const std::size_t end = rest.find('\n');
        std::string_view entry = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        entry = trimmed(entry.substr(0, entry.find('#')));
        if (entry.empty()) continue;
        if (!is_test(registry, entry)) {
            return "cannot use " + path + ": line " + std::to_string(line) + ": '" +
                   std::string(entry) + "' is not a test of this program";
        }
        names.emplace(entry);
    }
    return names;
}

void apply_expected_failure(TestResult& result) {
    switch (result.outcome) {
        case TestOutcome::failed:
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

std::string write_name_list(const std::string& path, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + '\n';
    process::Result<process::FileDescriptor> file = process::FileDescriptor::open_for_writing(
        path, process::FileDescriptor::Existing::discard, 0644, "write " + path);
    if (!file.ok()) return file.error().description;
    const int error = process::write_all(file.value().get(), text);
    return error == 0 ? std::string() : process::os_error("write " + path, error).description;
}

}  // namespace runner
