#include "report/results_reader.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

#include "process/whole_file.h"
#include "report/capped_lines.h"
#include "report/input_error.h"
#include "runner/report/json_reporter.h"
#include "runner/report/results_members.h"

namespace report {

// This program reads the format its own suite writes.
static_assert(runner::RESULTS_FORMAT.starts_with("1."));

namespace {

namespace results = runner::results;

using Json = nlohmann::ordered_json;

/// Where an event stands: the file and the line, for messages.
struct Place {
    const std::string& path;
    std::size_t line;

    [[noreturn]] void refuse(const std::string& what) const {
        throw InputError(path + ":" + std::to_string(line) + ": " + what);
    }
};

const Json& member(const Json& event, const char* name, const Place& place) {
    const auto found = event.find(name);
    if (found == event.end()) place.refuse(std::string("the event has no \"") + name + "\"");
    return *found;
}

std::string text_member(const Json& event, const char* name, const Place& place) {
    const Json& value = member(event, name, place);
    if (!value.is_string()) place.refuse(std::string("\"") + name + "\" is not a string");
    return value.get<std::string>();
}

/// The member `name` when it is there, else empty.
std::string optional_text(const Json& event, const char* name, const Place& place) {
    return event.contains(name) ? text_member(event, name, place) : std::string();
}

unsigned count_member(const Json& event, const char* name, const Place& place) {
    const Json& value = member(event, name, place);
    if (!value.is_number_unsigned()) {
        place.refuse(std::string("\"") + name + "\" is not a whole number");
    }
    return value.get<unsigned>();
}

double seconds_member(const Json& event, const Place& place) {
    if (!event.contains(results::exec_time)) return 0;
    const Json& value = event[results::exec_time];
    if (!value.is_number()) place.refuse("\"exec_time\" is not a number");
    return value.get<double>();
}

std::vector<std::string> text_array(const Json& event, const char* name, const Place& place) {
    std::vector<std::string> texts;
    if (!event.contains(name)) return texts;
    const Json& array = event[name];
    if (!array.is_array()) place.refuse(std::string("\"") + name + "\" is not an array");
    for (const Json& value : array) {
        if (!value.is_string()) place.refuse(std::string("\"") + name + "\" holds a non-string");
        texts.push_back(value.get<std::string>());
    }
    return texts;
}

/// The major version of `format` ("MAJOR.MINOR").
unsigned format_major(const std::string& format, const Place& place) {
    unsigned major = 0;
    const char* end = format.data() + format.size();
    const auto [stop, error] = std::from_chars(format.data(), end, major);
    if (error != std::errc() || stop == format.data() || stop == end || *stop != '.') {
        place.refuse("the format \"" + format + "\" is not a version (MAJOR.MINOR)");
    }
    return major;
}

TestInfo test_info(const Json& entry, const Place& place) {
    if (!entry.is_object()) place.refuse("\"tests\" holds something that is not a test");
    TestInfo info;
    info.name = text_member(entry, results::name, place);
    info.file = optional_text(entry, results::file, place);
    if (entry.contains(results::line)) info.line = count_member(entry, results::line, place);
    info.ignored = entry.value(results::ignored, false);
    info.description = optional_text(entry, results::description, place);
    return info;
}

/// The run as its start names it. `run.path` is set.
void read_start(RunResults& run, const Json& start, const Place& place) {
    if (!start.contains(results::format)) {
        throw InputError(run.path +
                         " is not a results file: its start names no format (the --format json "
                         "stream of standard output is none; write one with vorl-suite --json)");
    }
    run.format = text_member(start, results::format, place);
    if (const unsigned major = format_major(run.format, place); major > READABLE_FORMAT_MAJOR) {
        throw InputError(run.path + " is in results format " + run.format +
                         ", newer than this vorl-suite-report reads (format " +
                         std::to_string(READABLE_FORMAT_MAJOR) +
                         ".x): use the vorl-suite-report of the suite that wrote it");
    }
    run.label = text_member(start, results::label, place);
    run.platform = text_member(start, results::platform, place);
    run.tool = optional_text(start, results::tool, place);
    run.suite_version = optional_text(start, results::suite_version, place);
    run.suite_revision = optional_text(start, results::suite_revision, place);
    run.started_at = text_member(start, results::started_at, place);
    const Json& shard = member(start, results::shard, place);
    if (!shard.is_object()) place.refuse("\"shard\" is not an object");
    run.shard_index = count_member(shard, results::shard_index, place);
    run.shard_count = count_member(shard, results::shard_count, place);
    if (run.shard_index < 1 || run.shard_index > run.shard_count) {
        place.refuse("the shard " + std::to_string(run.shard_index) + "/" +
                     std::to_string(run.shard_count) + " is not one of its count");
    }
    run.selection = text_array(start, results::selection, place);
    if (start.contains(results::filters)) {
        const Json& filters = start[results::filters];
        if (!filters.is_object()) place.refuse("\"filters\" is not an object");
        run.filters.include = text_array(filters, results::include, place);
        run.filters.skip = text_array(filters, results::skip, place);
        run.filters.exact = filters.value(results::exact, false);
    }
    const Json& tests = member(start, results::tests, place);
    if (!tests.is_array()) place.refuse("\"tests\" is not an array");
    for (const Json& entry : tests) {
        TestInfo info = test_info(entry, place);
        if (run.find(info.name) < run.tests.size()) place.refuse(info.name + " is listed twice");
        run.tests.push_back(std::move(info));
    }
    run.records.resize(run.tests.size());
}

/// The status a result event gives its test.
TestStatus status_of(const std::string& event_name, const Json& event) {
    if (event_name == results::ok)
        return event.value(results::flaky, false) ? TestStatus::flaky : TestStatus::passed;
    if (event_name == results::ignored) return TestStatus::ignored;
    if (event_name == results::interrupted) return TestStatus::interrupted;
    if (event.value(results::expected, false)) return TestStatus::expected_failure;
    if (event.contains(results::reason) &&
        event[results::reason] == results::reason_unexpectedly_passing) {
        return TestStatus::unexpectedly_passing;
    }
    return event.contains(results::error) ? TestStatus::error : TestStatus::failed;
}

std::vector<FailedTry> failed_tries(const Json& event, const Place& place) {
    std::vector<FailedTry> tries;
    if (!event.contains(results::failed_tries)) return tries;
    const Json& array = event[results::failed_tries];
    if (!array.is_array()) place.refuse("\"failed_tries\" is not an array");
    for (const Json& entry : array) {
        if (!entry.is_object()) place.refuse("\"failed_tries\" holds something that is not a try");
        tries.push_back(FailedTry{count_member(entry, results::try_number, place),
                                  seconds_member(entry, place),
                                  optional_text(entry, results::message, place),
                                  optional_text(entry, results::location, place),
                                  optional_text(entry, results::output, place)});
    }
    return tries;
}

/// A test's result from its event; with several results (rounds), the worst counts.
void read_result(TestRecord& record, const std::string& event_name, const Json& event,
                 const Place& place) {
    TestRecord result;
    result.status = status_of(event_name, event);
    // No event gives a test "not run": that is the status of a test without a result so far.
    const bool had_result = record.status != TestStatus::not_run;
    if (had_result && !worse_than(result.status, record.status)) return;
    result.seconds = seconds_member(event, place);
    result.message = optional_text(event, results::message, place);
    result.location = optional_text(event, results::location, place);
    result.error = optional_text(event, results::error, place);
    if (result.status == TestStatus::ignored)
        result.reason = optional_text(event, results::reason, place);
    result.output = optional_text(event, results::output, place);
    result.warnings = text_array(event, results::warnings, place);
    result.failed_tries = failed_tries(event, place);
    if (event.contains(results::try_number))
        result.try_number = count_member(event, results::try_number, place);
    if (event.contains(results::tries_allowed))
        result.tries_allowed = count_member(event, results::tries_allowed, place);
    if (event.contains(results::tries)) {
        result.try_number = count_member(event, results::tries, place);
        result.tries_allowed = result.try_number;
    }
    record = std::move(result);
}

/// What an event after the start is to the run.
enum class EventKind { other, test, end };

/// Reads one event after the start into `run`; says what it was.
EventKind read_event(RunResults& run, const Json& event, const Place& place,
                     std::size_t& test_index) {
    if (!event.is_object()) place.refuse("not a JSON object");
    const std::string type = text_member(event, results::type, place);
    const std::string event_name = text_member(event, results::event, place);
    if (type == results::suite) {
        if (event_name == results::started) {
            place.refuse("a second run starts here: a results file holds one run");
        }
        if (event_name == results::ok) {
            run.ending = RunEnding::ok;
        } else if (event_name == results::failed) {
            run.ending = RunEnding::failed;
        } else if (event_name == results::interrupted) {
            run.ending = RunEnding::interrupted;
        } else {
            return EventKind::other;
        }
        run.signal = optional_text(event, results::signal, place);
        run.seconds = seconds_member(event, place);
        run.warnings = text_array(event, results::warnings, place);
        return EventKind::end;
    }
    if (type != results::test) return EventKind::other;
    const std::string name = text_member(event, results::name, place);
    test_index = run.find(name);
    if (test_index == run.tests.size()) {
        place.refuse("an event of the test " + name + ", which the run did not select");
    }
    if (event_name == results::ok || event_name == results::failed ||
        event_name == results::ignored || event_name == results::interrupted) {
        read_result(run.records[test_index], event_name, event, place);
    }
    return EventKind::test;
}

constexpr std::string_view start_prefix = R"({"type":"suite","event":"started")";

/// Makes a run of the lines of a results file, one at a time.
class RunReader {
  public:
    RunReader(const std::string& path, ResultsLines* lines) : lines_(lines) { run_.path = path; }

    void line(const CappedLines::Line& line) {
        ++line_number_;
        const Place place{run_.path, line_number_};
        if (line.too_long) {
            place.refuse("the event is longer than " +
                         std::to_string(CappedLines::max_line_size / (std::size_t{1024} * 1024)) +
                         " MiB even with its texts cut to their ends");
        }
        if (line.text.find_first_not_of(" \t\r") == std::string_view::npos) return;
        Json event = Json::parse(line.text, nullptr, false);
        if (ended_) {
            // Files joined end to end hold a run after a run.
            if (event.is_object() && event.value(results::type, Json()) == results::suite &&
                event.value(results::event, Json()) == results::started) {
                place.refuse("a second run starts here: a results file holds one run");
            }
            place.refuse("an event after the run's end");
        }
        if (event.is_discarded()) {
            // The file's last line, without its end, is one that a killed run left half
            // written.
            if (!line.whole &&
                (started_ || line.text.starts_with(start_prefix.substr(0, line.text.size())))) {
                place.refuse(
                    "the line is cut short: the run that wrote the file was probably "
                    "killed while it wrote");
            }
            if (!started_) {
                throw InputError(run_.path + " is not a results file: its first line is not JSON");
            }
            place.refuse("not a JSON event");
        }
        if (!started_) {
            if (!event.is_object() || event.value(results::type, Json()) != results::suite ||
                event.value(results::event, Json()) != results::started) {
                throw InputError(run_.path +
                                 " is not a results file: its first line is not the start of a "
                                 "run that vorl-suite --json writes");
            }
            read_start(run_, event, place);
            started_ = true;
            if (lines_ != nullptr) {
                lines_->start = std::move(line.raw);
                lines_->events.resize(run_.tests.size());
            }
            return;
        }
        std::size_t test_index = 0;
        switch (read_event(run_, event, place, test_index)) {
            case EventKind::other:
                break;
            case EventKind::test:
                if (lines_ != nullptr) lines_->events[test_index].push_back(std::move(line.raw));
                break;
            case EventKind::end:
                ended_ = true;
                if (lines_ != nullptr) lines_->end = std::move(line.raw);
                break;
        }
    }

    RunResults finish() {
        if (!started_) throw InputError(run_.path + " is empty: not a results file");
        if (!ended_) {
            throw InputError(run_.path + " is cut short after line " +
                             std::to_string(line_number_) +
                             ": the run's end is missing (was the run killed?)");
        }
        return std::move(run_);
    }

  private:
    RunResults run_;
    ResultsLines* lines_;
    std::size_t line_number_ = 0;
    bool started_ = false;
    bool ended_ = false;
};

RunResults read_lines(const std::string& path, ResultsLines* lines) {
    RunReader reader(path, lines);
    CappedLines split(SHOWN_END_SIZE, lines != nullptr,
                      [&](const CappedLines::Line& line) { reader.line(line); });
    const process::Result<process::Done> read =
        process::read_file_in_parts(path, [&](std::string_view part) { split.add(part); });
    if (!read.ok()) throw InputError(read.error().description);
    split.finish();
    return reader.finish();
}

}  // namespace

RunResults read_results(const std::string& path) {
    return read_lines(path, nullptr);
}

RunResults read_results(const std::string& path, ResultsLines& lines) {
    return read_lines(path, &lines);
}

}  // namespace report
