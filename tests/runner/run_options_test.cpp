// The option parser: every usable spelling, and exact errors naming the flag and the value.

#include "runner/cli/run_options.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using runner::OptionError;
using runner::RunOptions;

// Feeds the parser a map in place of the process environment, so a test states the variables it
// depends on beside its arguments. The variant comes back untouched for tests that expect an
// error; parsed() below unwraps it for tests that expect success.
std::variant<RunOptions, OptionError> parse(std::vector<std::string> args,
                                            std::map<std::string, std::string> env = {},
                                            unsigned processors = 4) {
    // The lookup owns a copy of the map. A missing name gives nullopt, while a name set to an
    // empty string gives that string, and the parser tells the two apart: an unset
    // VORL_TEST_THREADS falls back to the processor count, an empty one is an error in the cases
    // below.
    const runner::EnvLookup lookup = [env](const std::string& name) -> std::optional<std::string> {
        const auto found = env.find(name);
        if (found == env.end()) return std::nullopt;
        return found->second;
    };
    return runner::parse_run_options(args, lookup, processors);
}

// Unwraps a parse that should succeed. GoogleTest's ASSERT macros need a function returning void,
// so an error is recorded here as a non-fatal failure with the parser's message, and default
// options are handed back. The caller's own expectations then still run and may fail as well.
RunOptions parsed(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                  unsigned processors = 4) {
    auto result = parse(std::move(args), std::move(env), processors);
    if (const auto* error = std::get_if<OptionError>(&result)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    // Reached only when no OptionError is held, so std::get does not throw here.
    return std::get<RunOptions>(result);
}

// Threads: processors by default (1 when none), the option over the environment variable.
TEST(RunOptions, ThreadCountSources) {
    EXPECT_EQ(parsed({}, {}, 8).threads, 8u);
    // std::thread::hardware_concurrency may answer 0 when the count is unknown, so a processor
    // count of 0 has to become one thread.
    EXPECT_EQ(parsed({}, {}, 0).threads, 1u);
    EXPECT_EQ(parsed({}, {{"VORL_TEST_THREADS", "3"}}).threads, 3u);
    // The three candidates differ, 4 processors from the helper's default, 3 from the variable and
    // 2 from the option, so the result shows which source won.
    EXPECT_EQ(parsed({"--test-threads", "2"}, {{"VORL_TEST_THREADS", "3"}}).threads, 2u);
    EXPECT_EQ(parsed({"--test-threads=5"}).threads, 5u);
}

// Switches, repeatable options, free filters and "--".
TEST(RunOptions, EverySettingLands) {
    // Mixes the "--name value" and "--name=value" spellings and puts a free filter before the
    // options. What follows "--" is taken as a filter even when it is spelled like an option.
    const RunOptions o = parsed({"deliver", "--exact", "--skip", "a", "--skip=b", "--nocapture",
                                 "-q", "--color=never", "--junit", "r.xml", "--shard", "2/3",
                                 "--timeout", "1.5", "--", "--list"});
    // Free arguments from both sides of "--" join one list, in the order given.
    EXPECT_EQ(o.filters, (std::vector<std::string>{"deliver", "--list"}));
    EXPECT_EQ(o.skips, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(o.exact);
    EXPECT_FALSE(o.capture);
    EXPECT_EQ(o.format, runner::ReportFormat::terse);
    EXPECT_EQ(o.color, runner::ColorChoice::never);
    EXPECT_EQ(o.junit_paths, (std::vector<std::string>{"r.xml"}));
    // Ends the test if no shard was set, because the next lines dereference it.
    ASSERT_TRUE(o.shard);
    // The option counts shards from 1 but the stored index counts from 0, so 2/3 becomes index 1
    // with count 3.
    EXPECT_EQ(o.shard->index, 1u);
    EXPECT_EQ(o.shard->count, 3u);
    // 1.5 has an exact binary form, so plain equality works; a value such as 0.1 would depend on
    // how it is rounded.
    EXPECT_EQ(o.timeout_seconds, 1.5);
    // The text as typed is kept beside the number.
    EXPECT_EQ(o.timeout_text, "1.5");
    // Still a normal run, although "--list" stood on the command line: after "--" it must not
    // switch the mode.
    EXPECT_EQ(o.mode, runner::RunMode::run);
    EXPECT_EQ(parsed({"--list", "x"}).mode, runner::RunMode::list);
    // Help prevails even though --list came first.
    EXPECT_EQ(parsed({"--list", "-h"}).mode, runner::RunMode::help);
}

// The options of CI runs land where the scheduler and reporters read them.
TEST(RunOptions, RunShapingOptionsLand) {
    // An empty command line and an empty environment show the defaults that the second half of the
    // test has to move away from.
    const RunOptions defaults = parsed({});
    EXPECT_EQ(defaults.format, runner::ReportFormat::pretty);
    EXPECT_EQ(defaults.retries, 0u);
    EXPECT_EQ(defaults.repeat, 1u);
    EXPECT_FALSE(defaults.shuffle);
    EXPECT_EQ(defaults.slow_seconds, 60);
    // The default carries its text too, just as a typed value would, so number and text have to be
    // changed together.
    EXPECT_EQ(defaults.slow_text, "60");
    EXPECT_EQ(defaults.no_tests, runner::NoTestsChoice::pass);

    // The values chosen differ from the defaults checked above, so an option that was accepted but
    // not stored would show up.
    const RunOptions o =
        parsed({"--format=json", "--report-time", "--show-output", "--retries", "2", "--repeat=3",
                "--shuffle-seed", "42", "--fail-fast", "--no-tests=fail", "--slow-timeout", "0.5",
                "--expected-failures", "known.txt", "--write-expected-failures=failed.txt"});
    EXPECT_EQ(o.format, runner::ReportFormat::json);
    EXPECT_TRUE(o.report_time);
    EXPECT_TRUE(o.show_output);
    EXPECT_EQ(o.retries, 2u);
    EXPECT_EQ(o.repeat, 3u);
    // Only --shuffle-seed was given, so a seed by itself has to turn shuffling on.
    EXPECT_TRUE(o.shuffle);
    EXPECT_EQ(o.shuffle_seed, 42u);
    EXPECT_TRUE(o.fail_fast);
    EXPECT_EQ(o.no_tests, runner::NoTestsChoice::fail);
    EXPECT_EQ(o.slow_seconds, 0.5);
    EXPECT_EQ(o.slow_text, "0.5");
    EXPECT_EQ(o.expected_failures_file, "known.txt");
    EXPECT_EQ(o.write_expected_failures_file, "failed.txt");
    EXPECT_TRUE(parsed({"--shuffle"}).shuffle);
    // A shuffle asked for without a seed leaves the seed unset, so code reading the options must
    // not count on one being there.
    EXPECT_FALSE(parsed({"--shuffle"}).shuffle_seed);
}

// The GoogleTest shard variables count only when the general ones are absent.
TEST(RunOptions, GoogleTestShardVariables) {
    // These variables count from 0 already, so index 2 of 3 is the last shard and is stored
    // unchanged, unlike the K of --shard.
    const RunOptions gtest = parsed({}, {{"GTEST_TOTAL_SHARDS", "3"}, {"GTEST_SHARD_INDEX", "2"}});
    ASSERT_TRUE(gtest.shard);
    EXPECT_EQ(gtest.shard->index, 2u);
    EXPECT_EQ(gtest.shard->count, 3u);
    // The two pairs differ in both index and count, so taking one number from each pair would fail
    // here too.
    const RunOptions both = parsed({}, {{"TEST_TOTAL_SHARDS", "4"},
                                        {"TEST_SHARD_INDEX", "1"},
                                        {"GTEST_TOTAL_SHARDS", "3"},
                                        {"GTEST_SHARD_INDEX", "2"}});
    ASSERT_TRUE(both.shard);
    EXPECT_EQ(both.shard->index, 1u);
    EXPECT_EQ(both.shard->count, 4u);
}

// The variables of distributed test engines: shards (0-based), status file, JUnit file.
TEST(RunOptions, EngineVariables) {
    const RunOptions o = parsed({"--junit", "a.xml"}, {{"TEST_TOTAL_SHARDS", "4"},
                                                       {"TEST_SHARD_INDEX", "3"},
                                                       {"TEST_SHARD_STATUS_FILE", "/tmp/s"},
                                                       {"XML_OUTPUT_FILE", "b.xml"}});
    ASSERT_TRUE(o.shard);
    EXPECT_EQ(o.shard->index, 3u);
    EXPECT_EQ(o.shard->count, 4u);
    EXPECT_EQ(o.shard_status_file, "/tmp/s");
    // The variable adds a second report path instead of giving way to --junit; the command line's
    // path comes first.
    EXPECT_EQ(o.junit_paths, (std::vector<std::string>{"a.xml", "b.xml"}));
    // With --shard given, the shard variables are not even checked: a total of "x" with no index
    // beside it would otherwise be an error.
    EXPECT_EQ(parsed({"--shard", "1/2"}, {{"TEST_TOTAL_SHARDS", "x"}}).shard->count, 2u);
}

// One rejected input. The message is compared as a whole, so rewording an error in the parser
// means changing its row in the table below.
struct ErrorCase {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    // Tells a bad argument from a bad variable. The wording differs as well: variable errors open
    // with the variable's name, as in "VORL_TEST_THREADS is '0'".
    OptionError::Source source;
    std::string message;
};

// Holds no state; TEST_P needs a fixture class that carries the parameter.
class RunOptionsError : public testing::TestWithParam<ErrorCase> {};

TEST_P(RunOptionsError, NamesTheFlagAndTheValue) {
    auto result = parse(GetParam().args, GetParam().env);
    const auto* error = std::get_if<OptionError>(&result);
    // The pointer is null when the parser accepted the input, so the case has to end before the
    // lines that read through it.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->source, GetParam().source);
    EXPECT_EQ(error->message, GetParam().message);
}

constexpr auto usage = OptionError::Source::command_line;
constexpr auto environment = OptionError::Source::environment;
// Starts with the quote that closes the flag's name, so the text before it must leave that quote
// open. That text is wrapped in std::string because two character pointers cannot be added.
const char* const positive = "': expected a positive integer";

// Integers are read strictly: a sign or leading space is refused, and 99999999999, too large for
// 32 bits, gets the same message as 0. Seconds must be plain decimals, so "1e3" and ".5" fail
// although strtod would read them. Some spellings known from other tools, such as -j4 or
// --gtest_repeat, add a hint to the unknown-option message, while --colour and --version get none.
// A shard variable without its partner is an error that names both.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunOptionsError,
    testing::Values(
        ErrorCase{{"--test-threads", "0"},
                  {},
                  usage,
                  std::string("invalid value '0' for '--test-threads") + positive},
        ErrorCase{{"--test-threads=-2"},
                  {},
                  usage,
                  std::string("invalid value '-2' for '--test-threads") + positive},
        ErrorCase{{"--test-threads", "+3"},
                  {},
                  usage,
                  std::string("invalid value '+3' for '--test-threads") + positive},
        ErrorCase{{"--test-threads", " 3"},
                  {},
                  usage,
                  std::string("invalid value ' 3' for '--test-threads") + positive},
        ErrorCase{{"--test-threads", "99999999999"},
                  {},
                  usage,
                  std::string("invalid value '99999999999' for '--test-threads") + positive},
        ErrorCase{{"--test-threads"}, {}, usage, "option '--test-threads' needs a value"},
        ErrorCase{{"--colour"}, {}, usage, "unknown option '--colour' (see --help)"},
        ErrorCase{{"--gtest_filter=deliver*"},
                  {},
                  usage,
                  "unknown option '--gtest_filter=deliver*' (see --help); here, free FILTER "
                  "arguments select tests by substring of the name"},
        ErrorCase{{"--gtest_repeat=3"},
                  {},
                  usage,
                  "unknown option '--gtest_repeat=3' (see --help); here, use --repeat N"},
        ErrorCase{{"--no-capture"},
                  {},
                  usage,
                  "unknown option '--no-capture' (see --help); here, use --nocapture"},
        ErrorCase{
            {"-j", "4"}, {}, usage, "unknown option '-j' (see --help); here, use --test-threads N"},
        ErrorCase{
            {"-j4"}, {}, usage, "unknown option '-j4' (see --help); here, use --test-threads N"},
        ErrorCase{{"--version"}, {}, usage, "unknown option '--version' (see --help)"},
        ErrorCase{{"--format", "xml"},
                  {},
                  usage,
                  "invalid value 'xml' for '--format': expected pretty, terse or json"},
        ErrorCase{{"--no-tests=maybe"},
                  {},
                  usage,
                  "invalid value 'maybe' for '--no-tests': expected pass, warn or fail"},
        ErrorCase{{"--retries", "-1"},
                  {},
                  usage,
                  "invalid value '-1' for '--retries': expected an integer from 0"},
        ErrorCase{{"--repeat", "0"},
                  {},
                  usage,
                  std::string("invalid value '0' for '--repeat") + positive},
        ErrorCase{{"--shuffle-seed", "x"},
                  {},
                  usage,
                  "invalid value 'x' for '--shuffle-seed': expected an integer from 0 to "
                  "4294967295"},
        ErrorCase{{"--slow-timeout", "0"},
                  {},
                  usage,
                  "invalid value '0' for '--slow-timeout': expected a positive number of "
                  "seconds"},
        ErrorCase{{"--expected-failures="},
                  {},
                  usage,
                  "invalid value '' for '--expected-failures': expected a file path"},
        ErrorCase{{},
                  {{"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", "5"}},
                  environment,
                  "GTEST_SHARD_INDEX is '5', should be an integer from 0 to GTEST_TOTAL_SHARDS "
                  "- 1"},
        ErrorCase{{"-x"}, {}, usage, "unknown option '-x' (see --help)"},
        ErrorCase{{"--exact=yes"}, {}, usage, "option '--exact' takes no value, got '--exact=yes'"},
        ErrorCase{{"--color", "pink"},
                  {},
                  usage,
                  "invalid value 'pink' for '--color': expected auto, always or never"},
        ErrorCase{{"--shard", "3/2"},
                  {},
                  usage,
                  "invalid value '3/2' for '--shard': expected K/N with 1 <= K <= N"},
        ErrorCase{{"--shard", "0/2"},
                  {},
                  usage,
                  "invalid value '0/2' for '--shard': expected K/N with 1 <= K <= N"},
        ErrorCase{{"--shard=2"},
                  {},
                  usage,
                  "invalid value '2' for '--shard': expected K/N with 1 <= K <= N"},
        ErrorCase{{"--timeout", "0"},
                  {},
                  usage,
                  "invalid value '0' for '--timeout': expected a positive number of seconds"},
        ErrorCase{{"--timeout", "1e3"},
                  {},
                  usage,
                  "invalid value '1e3' for '--timeout': expected a positive number of seconds"},
        ErrorCase{{"--timeout", ".5"},
                  {},
                  usage,
                  "invalid value '.5' for '--timeout': expected a positive number of seconds"},
        ErrorCase{{"--junit="}, {}, usage, "invalid value '' for '--junit': expected a file path"},
        ErrorCase{{},
                  {{"VORL_TEST_THREADS", "0"}},
                  environment,
                  "VORL_TEST_THREADS is '0', should be a positive integer"},
        ErrorCase{{},
                  {{"VORL_TEST_THREADS", ""}},
                  environment,
                  "VORL_TEST_THREADS is '', should be a positive integer"},
        ErrorCase{{},
                  {{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
                  environment,
                  "TEST_TOTAL_SHARDS is '0', should be a positive integer"},
        ErrorCase{{},
                  {{"TEST_TOTAL_SHARDS", "2"}},
                  environment,
                  "TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not: set both, or neither"},
        ErrorCase{{},
                  {{"GTEST_SHARD_INDEX", "1"}},
                  environment,
                  "GTEST_SHARD_INDEX is set but GTEST_TOTAL_SHARDS is not: set both, or neither"},
        ErrorCase{{},
                  {{"GTEST_TOTAL_SHARDS", "3"}},
                  environment,
                  "GTEST_TOTAL_SHARDS is set but GTEST_SHARD_INDEX is not: set both, or "
                  "neither"}));

}  // namespace
