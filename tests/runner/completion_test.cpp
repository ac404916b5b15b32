// The bash completion script that the runner writes from its option table
// (--bash-completion), loaded into a real bash and asked as bash asks it at a TAB.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite/fixture/tool_command.h"
#include "suite/fixture/vorl_exe.h"
#include "tests/runner/demo_run.h"

namespace {

/// Loads `script` and completes the last of `words` (the demo's path first) as bash would;
/// returns what it offers, sorted.
std::vector<std::string> offered(const demo::StateDir& state, const std::string& script,
                                 const std::vector<std::string>& words) {
    fixture::ToolCommand bash("/bin/bash");
    bash.add_arg("-c").add_arg(R"(source "$1" || exit 1
shift
registered=$(complete -p runner_demo_suite) || exit 1
function=${registered#*-F }
function=${function%% *}
COMP_WORDS=("$@")
COMP_CWORD=$(( $# - 1 ))
"$function" || exit 1
printf '%s\n' "${COMPREPLY[@]}")");
    bash.add_arg("bash").add_arg(script);
    for (const std::string& word : words) bash.add_arg(word);
    for (const auto& [name, value] : demo::demo_env(state)) {
        if (value) {
            bash.set_env(name, *value);
        } else {
            bash.remove_env(name);
        }
    }
    auto result = std::move(bash).run();
    if (!result.ok()) throw std::runtime_error(result.error().description);
    EXPECT_EQ(result.value().exit_code(), 0) << result.value().stderr_bytes;
    std::vector<std::string> lines = demo::lines_of(result.value().stdout_bytes);
    std::erase(lines, "");
    std::sort(lines.begin(), lines.end());
    return lines;
}

/// Every option name and alias that --help shows, sorted.
std::vector<std::string> help_options(const std::string& help) {
    std::vector<std::string> names;
    for (const std::string& line : demo::lines_of(help)) {
        if (!line.starts_with("  -")) continue;
        std::istringstream words(line.substr(0, line.find("  ", 2)));
        for (std::string word; words >> word;) {
            if (word.ends_with(',')) word.pop_back();
            if (word.starts_with('-')) names.push_back(word);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// A fresh state folder holding the demo's completion script.
struct Completion {
    demo::StateDir state;
    std::string script = state.path() + "/completion.bash";

    Completion() {
        const demo::DemoRun run = demo::run_demo({"--bash-completion"});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        std::ofstream(script) << run.out;
    }
};

// A word that starts with a dash completes to exactly the options --help shows, the
// program's own among them; the option that writes the script is not one of them.
TEST(BashCompletion, OffersEveryOptionThatHelpShows) {
    const Completion completion;
    const std::vector<std::string> options = help_options(demo::run_demo({"--help"}).out);
    ASSERT_GT(options.size(), 20u);
    for (const char* own : {"--demo-tool", "--demo-keep", "--version", "-q", "-h"}) {
        EXPECT_NE(std::find(options.begin(), options.end(), own), options.end()) << own;
    }
    EXPECT_EQ(std::count(options.begin(), options.end(), "--bash-completion"), 0);
    EXPECT_EQ(offered(completion.state, completion.script, {fixture::VORL_EXE, "-"}), options);
}

struct CompletionCase {
    const char* what;
    std::vector<std::string> words;  ///< after the program; "@DIR@" is a folder of the test
    std::vector<std::string> expected;
};

class BashCompletionOf : public testing::TestWithParam<CompletionCase> {};

// Values complete from what the option takes; free words and --skip complete to test names.
TEST_P(BashCompletionOf, OffersWhatTheWordCanBe) {
    const CompletionCase& c = GetParam();
    const Completion completion;
    std::ofstream(completion.state.path() + "/report.xml").close();
    const auto with_dir = [&](std::string word) {
        if (const std::size_t at = word.find("@DIR@"); at != std::string::npos) {
            word.replace(at, 5, completion.state.path());
        }
        return word;
    };
    std::vector<std::string> words{fixture::VORL_EXE};
    words.reserve(1 + c.words.size());
    for (const std::string& word : c.words) words.push_back(with_dir(word));
    std::vector<std::string> expected;
    expected.reserve(c.expected.size());
    for (const std::string& word : c.expected) expected.push_back(with_dir(word));
    EXPECT_EQ(offered(completion.state, completion.script, words), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BashCompletionOf,
    testing::Values(
        CompletionCase{"an option by its start", {"--form"}, {"--format"}},
        CompletionCase{"the choices of an option", {"--format", ""}, {"json", "pretty", "terse"}},
        CompletionCase{
            "a choice after '=', which bash splits off", {"--color", "=", "a"}, {"always", "auto"}},
        CompletionCase{
            "the choices right after '='", {"--no-tests", "="}, {"fail", "pass", "warn"}},
        CompletionCase{
            "a file for a FILE or PATH value", {"--junit", "@DIR@/rep"}, {"@DIR@/report.xml"}},
        CompletionCase{"a file for the program's own PATH option",
                       {"--demo-tool", "@DIR@/rep"},
                       {"@DIR@/report.xml"}},
        CompletionCase{"nothing for a number", {"--test-threads", ""}, {}},
        CompletionCase{"test names as filters", {"alpha_p"}, {"alpha_passes", "alpha_passes_too"}},
        CompletionCase{
            "test names for --skip", {"--skip", "ord"}, {"order_1_slow", "order_2", "order_3"}},
        CompletionCase{"only test names after --", {"--", "--ex"}, {}}));

}  // namespace
