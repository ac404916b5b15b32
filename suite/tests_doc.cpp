#include "suite/tests_doc.h"

namespace suite {

std::string tests_doc(std::span<const runner::TestCase> registry) {
    std::string text =
        "# What each test checks\n"
        "\n"
        "<!-- Written from the suite's registry when the suite is built; CTest checks that this\n"
        "     copy is current. Change a description in suite/native_vorl.cpp, build, and copy\n"
        "     build/docs/tests.md here. -->\n"
        "\n"
        "The suite runs " +
        std::to_string(registry.size()) +
        " tests against a `vorl` executable. Each works in a sandbox home of its own\n"
        "(`HOME`, `USERPROFILE` and `QEL_HOME` point into a fresh temporary folder) and judges the "
        "tool\nonly by its exit codes, its standard output and error, and the files it leaves "
        "there.\n`vorl-suite --list --format json` gives the same descriptions to programs.\n";
    for (const runner::TestCase& test : registry) {
        text += "\n## `";
        text.append(test.name);
        text += "`\n\n";
        text.append(test.description);
        text += '\n';
    }
    return text;
}

}  // namespace suite
