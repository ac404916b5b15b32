#include "runner/report/test_list.h"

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

}  // namespace runner
