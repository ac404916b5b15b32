#include "runner/report/test_list.h"

#include "runner/report/results_members.h"
namespace runner {

std::string count_tests(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " test" : " tests");
}

std::string format_test_list(std::span<const TestCase* const> tests) {
    std::string text;
    for (const TestCase* test : tests) {
        text.append(test->name);
        text += ": test\n";
    }
    text += '\n' + count_tests(tests.size()) + ", 0 benchmarks\n";
    return text;
}

std::string format_test_names(std::span<const TestCase* const> tests) {
    std::string text;
    for (const TestCase* test : tests) {
        text.append(test->name);
        text += '\n';
    }
    return text;
}

JsonLine& test_members(JsonLine& line, const TestCase& test) {
    return line.text(results::name, test.name)
        .text(results::file, test.source_file)
        .number(results::line, test.start_line)
        .flag(results::ignored, test.ignored)
        .text(results::description, test.description);
}

std::string format_test_list_json(std::span<const TestCase* const> tests) {
    std::string text;
    for (const TestCase* test : tests) {
        JsonLine line;
        text += test_members(line.text(results::type, results::test), *test).line();
    }
    return text;
}

}  // namespace runner
