#include "report/results_reader.h"

#include <charconv>
#include <utility>

#include "process/whole_file.h"
#include "report/input_error.h"
#include "runner/report/json_reporter.h"

namespace report {

// This program reads the format its own suite writes.
static_assert(runner::RESULTS_FORMAT.starts_with("1."));

namespace {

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
    if (!event.contains("exec_time")) return 0;
    const Json& value = event["exec_time"];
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
    info.name = text_member(entry, "name", place);
    info.file = optional_text(entry, "file", place);
    if (entry.contains("line")) info.line = count_member(entry, "line", place);
    info.ignored = entry.value("ignored", false);
    info.description = optional_text(entry, "description", place);
    return info;
}

/// The run as its start names it. `run.path` is set.
void read_start(RunResults& run, Json&& start, const Place& place) {
    if (!start.contains("format")) {
        throw InputError(run.path +
                         " is not a results file: its start names no format (the --format json "
                         "stream of standard output is none; write one with vorl-suite --json)");
    }
    run.format = text_member(start, "format", place);
    if (const unsigned major = format_major(run.format, place); major > READABLE_FORMAT_MAJOR) {
        throw InputError(run.path + " is in results format " + run.format +
                         ", newer than this vorl-suite-report reads (format " +
                         std::to_string(READABLE_FORMAT_MAJOR) +
                         ".x): use the vorl-suite-report of the suite that wrote it");
    }
    run.label = text_member(start, "label", place);
    run.platform = text_member(start, "platform", place);
    run.tool = optional_text(start, "vorl", place);
    run.suite_version = optional_text(start, "suite_version", place);
    run.suite_revision = optional_text(start, "suite_revision", place);
    run.started_at = text_member(start, "started_at", place);
    const Json& shard = member(start, "shard", place);
    if (!shard.is_object()) place.refuse("\"shard\" is not an object");
    run.shard_index = count_member(shard, "index", place);
    run.shard_count = count_member(shard, "count", place);
    if (run.shard_index < 1 || run.shard_index > run.shard_count) {
        place.refuse("the shard " + std::to_string(run.shard_index) + "/" +
                     std::to_string(run.shard_count) + " is not one of its count");
    }
    run.selection = text_array(start, "selection", place);
    const Json& tests = member(start, "tests", place);
    if (!tests.is_array()) place.refuse("\"tests\" is not an array");
    for (const Json& entry : tests) {
        TestInfo info = test_info(entry, place);
        if (run.find(info.name) < run.tests.size()) place.refuse(info.name + " is listed twice");
        run.tests.push_back(std::move(info));
    }
    run.records.resize(run.tests.size());
    run.start = std::move(start);
}

/// The status a result event gives its test.
TestStatus status_of(const std::string& event_name, const Json& event) {
    if (event_name == "ok")
        return event.value("flaky", false) ? TestStatus::flaky : TestStatus::passed;
    if (event_name == "ignored") return TestStatus::ignored;
    if (event_name == "interrupted") return TestStatus::interrupted;
    if (event.value("expected", false)) return TestStatus::expected_failure;
    if (event.contains("reason") && event["reason"] == "unexpectedly passing") {
        return TestStatus::unexpectedly_passing;
    }
    return event.contains("error") ? TestStatus::error : TestStatus::failed;
}

std::vector<FailedTry> failed_tries(const Json& event, const Place& place) {
    std::vector<FailedTry> tries;
    if (!event.contains("failed_tries")) return tries;
    const Json& array = event["failed_tries"];
    if (!array.is_array()) place.refuse("\"failed_tries\" is not an array");
    for (const Json& entry : array) {
        if (!entry.is_object()) place.refuse("\"failed_tries\" holds something that is not a try");
        tries.push_back(FailedTry{count_member(entry, "try", place), seconds_member(entry, place),
                                  optional_text(entry, "message", place),
                                  optional_text(entry, "location", place),
                                  optional_text(entry, "stdout", place)});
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
    result.message = optional_text(event, "message", place);
    result.location = optional_text(event, "location", place);
    result.error = optional_text(event, "error", place);
    if (result.status == TestStatus::ignored) result.reason = optional_text(event, "reason", place);
    result.output = optional_text(event, "stdout", place);
    result.warnings = text_array(event, "warnings", place);
    result.failed_tries = failed_tries(event, place);
    if (event.contains("try")) result.try_number = count_member(event, "try", place);
    if (event.contains("tries_allowed"))
        result.tries_allowed = count_member(event, "tries_allowed", place);
    if (event.contains("tries")) {
        result.try_number = count_member(event, "tries", place);
        result.tries_allowed = result.try_number;
    }
    result.events = std::move(record.events);
    record = std::move(result);
}

/// Reads one event after the start into `run`; true when it ends the run.
bool read_event(RunResults& run, const Json& event, const Place& place) {
    if (!event.is_object()) place.refuse("not a JSON object");
    const std::string type = text_member(event, "type", place);
    const std::string event_name = text_member(event, "event", place);
    if (type == "suite") {
        if (event_name == "started") {
            place.refuse("a second run starts here: a results file holds one run");
        }
        if (event_name != "ok" && event_name != "failed" && event_name != "interrupted") {
            return false;
        }
        run.ending = event_name;
        run.signal = optional_text(event, "signal", place);
        run.seconds = seconds_member(event, place);
        run.warnings = text_array(event, "warnings", place);
        run.end = event;
        return true;
    }
    if (type != "test") return false;
    const std::string name = text_member(event, "name", place);
    const std::size_t index = run.find(name);
    if (index == run.tests.size()) {
        place.refuse("an event of the test " + name + ", which the run did not select");
    }
    TestRecord& record = run.records[index];
    record.events.push_back(event);
    if (event_name == "ok" || event_name == "failed" || event_name == "ignored" ||
        event_name == "interrupted") {
        read_result(record, event_name, event, place);
    }
    return false;
}

constexpr std::string_view start_prefix = R"({"type":"suite","event":"started")";

}  // namespace

RunResults parse_results(const std::string& path, std::string_view text) {
    RunResults run;
    run.path = path;
    if (text.empty()) throw InputError(path + " is empty: not a results file");
    std::size_t line_number = 0;
    bool started = false;
    bool ended = false;
    while (!text.empty()) {
        ++line_number;
        const std::size_t newline = text.find('\n');
        const bool whole = newline != std::string_view::npos;
        const std::string_view line = text.substr(0, whole ? newline : text.size());
        text.remove_prefix(whole ? newline + 1 : text.size());
        const Place place{path, line_number};
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        Json event = Json::parse(line, nullptr, false);
        if (ended) {
            // Files joined end to end hold a run after a run.
            if (event.is_object() && event.value("type", Json()) == "suite" &&
                event.value("event", Json()) == "started") {
                place.refuse("a second run starts here: a results file holds one run");
            }
            place.refuse("an event after the run's end");
        }
        if (event.is_discarded()) {
            // The file's last line, without its end, is one that a killed run left half
            // written.
            if (!whole && (started || line.starts_with(start_prefix.substr(0, line.size())))) {
                place.refuse(
                    "the line is cut short: the run that wrote the file was probably "
                    "killed while it wrote");
            }
            if (!started) {
                throw InputError(path + " is not a results file: its first line is not JSON");
            }
            place.refuse("not a JSON event");
        }
        if (!started) {
            if (!event.is_object() || event.value("type", Json()) != "suite" ||
                event.value("event", Json()) != "started") {
                throw InputError(path +
                                 " is not a results file: its first line is not the start of a "
                                 "run that vorl-suite --json writes");
            }
            read_start(run, std::move(event), place);
            started = true;
            continue;
        }
        ended = read_event(run, event, place);
    }
    if (!started) throw InputError(path + " is empty: not a results file");
    if (!ended) {
        throw InputError(path + " is cut short after line " + std::to_string(line_number) +
                         ": the run's end is missing (was the run killed?)");
    }
    return run;
}

RunResults read_results(const std::string& path) {
    process::Result<std::string> text = process::read_whole_file(path);
    if (!text.ok()) throw InputError(text.error().description);
    return parse_results(path, text.value());
}

}  // namespace report
