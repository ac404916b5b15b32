#include "runner/cli/option_table.h"

#include <array>
#include <utility>

#include "runner/cli/value_parsers.h"

namespace runner {
namespace {

using Expectation = std::optional<std::string>;

constexpr const char* positive_integer = "expected a positive integer";
constexpr const char* positive_seconds = "expected a positive number of seconds";

OptionRow flag(std::string name, std::string alias, std::string help,
               std::function<void(RunOptions&)> set) {
    return OptionRow{std::move(name), std::move(alias), "", std::move(help),
                     [set = std::move(set)](ParseState& state, const std::string&) -> Expectation {
                         set(state.options);
                         return std::nullopt;
                     }};
}

OptionRow valued(std::string name, std::string value_name, std::string help,
                 std::function<Expectation(ParseState&, const std::string&)> apply) {
    return OptionRow{std::move(name), "", std::move(value_name), std::move(help), std::move(apply)};
}

/// An option whose value must be one of `choices`, written "a|b|c" in --help.
template <typename Choice, std::size_t N>
OptionRow choice(std::string name, std::string help,
                 std::array<std::pair<const char*, Choice>, N> choices, Choice RunOptions::*field) {
    std::string names;
    std::string expected = "expected ";
    for (std::size_t i = 0; i < N; ++i) {
        names += (i == 0 ? "" : "|") + std::string(choices[i].first);
        expected += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(choices[i].first);
    }
    return valued(std::move(name), std::move(names), std::move(help),
                  [=](ParseState& state, const std::string& value) -> Expectation {
                      for (const auto& [text, chosen] : choices) {
                          if (value == text) {
                              state.options.*field = chosen;
                              return std::nullopt;
                          }
                      }
                      return expected;
                  });
}

OptionRow count(std::string name, std::string help, unsigned RunOptions::*field,
                bool zero_allowed) {
    return valued(std::move(name), "N", std::move(help),
                  [=](ParseState& state, const std::string& value) -> Expectation {
                      const std::optional<unsigned> n =
                          zero_allowed ? parse_unsigned(value) : parse_positive(value);
                      if (!n) return zero_allowed ? "expected an integer from 0" : positive_integer;
                      state.options.*field = *n;
                      return std::nullopt;
                  });
}

OptionRow file(std::string name, std::string help, std::optional<std::string> RunOptions::*field) {
    return valued(std::move(name), "FILE", std::move(help),
                  [=](ParseState& state, const std::string& value) -> Expectation {
                      if (value.empty()) return "expected a file path";
                      state.options.*field = value;
                      return std::nullopt;
                  });
}

/// An option naming a file the run also writes a report to (repeatable: one more file each).
OptionRow output_path(std::string name, std::string help,
                      std::vector<std::string> RunOptions::*field) {
    return valued(std::move(name), "PATH", std::move(help),
                  [=](ParseState& state, const std::string& value) -> Expectation {
                      if (value.empty()) return "expected a file path";
                      (state.options.*field).push_back(value);
                      return std::nullopt;
                  });
}

std::vector<OptionRow> runner_options() {
    std::vector<OptionRow> rows;
    rows.push_back(flag("--exact", "", "filters and --skip patterns match whole test names",
                        [](RunOptions& o) { o.exact = true; }));
    rows.push_back(valued("--skip", "PATTERN",
                          "leave out tests whose names contain PATTERN (repeatable)",
                          [](ParseState& state, const std::string& value) -> Expectation {
                              state.options.skips.push_back(value);
                              return std::nullopt;
                          }));
    rows.push_back(flag("--list", "",
                        "list the selected tests instead of running them: \"NAME: test\" "
                        "lines and a count, only the names with --format terse, or a JSON "
                        "object per test (name, file, line, ignored) with --format json",
                        [](RunOptions& o) {
                            if (o.mode == RunMode::run) o.mode = RunMode::list;
                        }));
    rows.push_back(valued("--test-threads", "N",
                          "run at most N tests at a time (default: number of processors)",
                          [](ParseState& state, const std::string& value) -> Expectation {
                              const std::optional<unsigned> threads = parse_positive(value);
                              if (!threads) return positive_integer;
                              state.options.threads = *threads;
                              state.threads_given = true;
                              return std::nullopt;
                          }));
    rows.push_back(flag("--nocapture", "", "let test output go straight to standard error",
                        [](RunOptions& o) { o.capture = false; }));
    rows.push_back(choice("--color",
                          "colour the outcome words (auto: only on a terminal without NO_COLOR)",
                          std::array{std::pair{"auto", ColorChoice::automatic},
                                     std::pair{"always", ColorChoice::always},
                                     std::pair{"never", ColorChoice::never}},
                          &RunOptions::color));
    rows.push_back(choice(
        "--format",
        "the report on standard output: a line per test (default), a "
        "character per test ('.' ok, 'F' failed, 'i' ignored, 'x' failed as "
        "expected, 'U' unexpectedly passing), or one JSON object per event",
        std::array{std::pair{"pretty", ReportFormat::pretty},
                   std::pair{"terse", ReportFormat::terse}, std::pair{"json", ReportFormat::json}},
        &RunOptions::format));
    rows.push_back(flag("--quiet", "-q", "the same as --format terse",
                        [](RunOptions& o) { o.format = ReportFormat::terse; }));
    rows.push_back(flag("--report-time", "", "end each result line with the test's time",
                        [](RunOptions& o) { o.report_time = true; }));
    rows.push_back(flag("--show-output", "",
                        "show the captured output of passing tests too, under \"successes:\"",
                        [](RunOptions& o) { o.show_output = true; }));
    rows.push_back(
        output_path("--junit", "also write a JUnit XML report to PATH", &RunOptions::junit_paths));
    rows.push_back(output_path("--json",
                               "also write the run's results to PATH as JSON events, with every "
                               "test's output and what names the run (label, platform, start "
                               "time, shard, filters)",
                               &RunOptions::json_paths));
    rows.push_back(valued("--label", "TEXT",
                          "the run's name in its results and JUnit report (default: the name of "
                          "what the run tests, and the platform)",
                          [](ParseState& state, const std::string& value) -> Expectation {
                              if (value.empty()) return "expected a name for the run";
                              state.options.label = value;
                              return std::nullopt;
                          }));
    rows.push_back(valued("--shard", "K/N", "run only part K of N (1-based) of the selected tests",
                          [](ParseState& state, const std::string& value) -> Expectation {
                              const std::optional<Shard> shard = parse_shard(value);
                              if (!shard) return "expected K/N with 1 <= K <= N";
                              state.options.shard = shard;
                              state.shard_given = true;
                              return std::nullopt;
                          }));
    rows.push_back(valued("--timeout", "SECONDS",
                          "fail a test still running after SECONDS and end the processes it "
                          "started (default: no limit)",
                          [](ParseState& state, const std::string& value) -> Expectation {
                              const std::optional<double> seconds = parse_seconds(value);
                              if (!seconds) return positive_seconds;
                              state.options.timeout_seconds = seconds;
                              state.options.timeout_text = value;
                              return std::nullopt;
                          }));
    rows.push_back(valued("--slow-timeout", "SECONDS",
                          "announce a test still running after SECONDS, once, when more than "
                          "one thread is used (default: 60)",
                          [](ParseState& state, const std::string& value) -> Expectation {
                              const std::optional<double> seconds = parse_seconds(value);
                              if (!seconds) return positive_seconds;
                              state.options.slow_seconds = *seconds;
                              state.options.slow_text = value;
                              return std::nullopt;
                          }));
    rows.push_back(count("--retries",
                         "run a failed test again, up to N more times; one that passes on a "
                         "retry passes and is marked flaky (default: 0)",
                         &RunOptions::retries, true));
    rows.push_back(count("--repeat",
                         "run the whole selection N times in a row; a test that fails in any "
                         "round counts as failed (default: 1)",
                         &RunOptions::repeat, false));
    rows.push_back(flag("--shuffle", "", "start the tests in a random order and print its seed",
                        [](RunOptions& o) { o.shuffle = true; }));
    rows.push_back(valued("--shuffle-seed", "S",
                          "start the tests in the order shuffled by seed S (an integer), to "
                          "replay an order",
                          [](ParseState& state, const std::string& value) -> Expectation {
                              const std::optional<unsigned> seed = parse_unsigned(value);
                              if (!seed) return "expected an integer from 0 to 4294967295";
                              state.options.shuffle = true;
                              state.options.shuffle_seed = seed;
                              return std::nullopt;
                          }));
    rows.push_back(flag("--fail-fast", "",
                        "start no new test after the first failure; running ones finish",
                        [](RunOptions& o) { o.fail_fast = true; }));
    rows.push_back(choice(
        "--no-tests",
        "what a selection of no tests is: success (default), success with a "
        "warning, or an error with exit status 4",
        std::array{std::pair{"pass", NoTestsChoice::pass}, std::pair{"warn", NoTestsChoice::warn},
                   std::pair{"fail", NoTestsChoice::fail}},
        &RunOptions::no_tests));
    rows.push_back(file("--expected-failures",
                        "tests known to fail, one name per line ('#' starts a comment): their "
                        "failure does not fail the run, their passing does",
                        &RunOptions::expected_failures_file));
    rows.push_back(file("--write-expected-failures",
                        "bring FILE, a list of expected failures, up to date with this run: the "
                        "names of the selected tests that failed, sorted; the lines of tests "
                        "that did not run, and comments, are kept; no list is written from a "
                        "run in which a test failed with an error",
                        &RunOptions::write_expected_failures_file));
    return rows;
}

}  // namespace

std::vector<OptionRow> option_table(const RunnerExtension& extension) {
    std::vector<OptionRow> rows = runner_options();
    for (const CustomOption& option : extension.options) {
        rows.push_back(OptionRow{option.name, "", option.value_name, option.help,
                                 [apply = option.apply](ParseState&, const std::string& value) {
                                     return apply ? apply(value) : std::nullopt;
                                 }});
    }
    if (!extension.version.empty()) {
        rows.push_back(flag("--version", "", "print the program's version", [](RunOptions& o) {
            if (o.mode != RunMode::help) o.mode = RunMode::version;
        }));
    }
    rows.push_back(
        flag("--help", "-h", "show this text", [](RunOptions& o) { o.mode = RunMode::help; }));
    // The build asks for the script to install it beside the program.
    OptionRow completion =
        flag("--bash-completion", "", "print a bash completion script", [](RunOptions& o) {
            if (o.mode != RunMode::help) o.mode = RunMode::completion;
        });
    completion.hidden = true;
    rows.push_back(std::move(completion));
    return rows;
}

std::string_view foreign_option_hint(std::string_view flag) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> hints{{
        {"--gtest_filter", "here, free FILTER arguments select tests by substring of the name"},
        {"--gtest_repeat", "here, use --repeat N"},
        {"--gtest_shuffle", "here, use --shuffle"},
        {"--gtest_random_seed", "here, use --shuffle-seed S"},
        {"--gtest_output", "here, use --junit PATH"},
        {"--gtest_list_tests", "here, use --list"},
        {"--gtest_fail_fast", "here, use --fail-fast"},
        {"--gtest_brief", "here, use --format terse"},
        {"--gtest_color", "here, use --color auto|always|never"},
        {"--no-capture", "here, use --nocapture"},
        {"--jobs", "here, use --test-threads N"},
        {"-j", "here, use --test-threads N"},
        {"--parallel", "here, use --test-threads N"},
        {"--filter", "here, free FILTER arguments select tests by substring of the name"},
        {"--output-junit", "here, use --junit PATH"},
        {"--reruns", "here, use --retries N"},
        {"--retry", "here, use --retries N"},
        {"--exitfirst", "here, use --fail-fast"},
        {"--repeat-until-fail", "here, use --repeat N with --fail-fast"},
        {"--no-fail-fast", "here, that is the default; --fail-fast turns it off"},
    }};
    // "-j4" is "-j 4" written as one word.
    if (flag.size() > 2 && flag.starts_with("-j") &&
        flag.find_first_not_of("0123456789", 2) == std::string_view::npos) {
        flag = "-j";
    }
    for (const auto& [name, hint] : hints) {
        if (flag == name) return hint;
    }
    return {};
}

}  // namespace runner
