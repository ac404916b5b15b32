/*
 * Runs programs inside a test's folder, and builds, reads and edits the results files they work
 * on. Both report and suite go through run_in, which hands back the exit code and output for the
 * test to judge. A results file is text with one JSON object a line: events_of splits it into
 * events and text_of joins them again, so a test can change events in between.
 */
#include "tests/report/report_runs.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "suite/fixture/tool_command.h"
#include "tests/support/file_text.h"
#include "text/shell_quote.h"

namespace report_tests {

Ran run_in(const Folder& folder, const std::string& program, const std::vector<std::string>& args,
           const process::EnvChanges& env) {
    // The cd makes relative file names in the arguments resolve in the folder, and && keeps the
    // program from starting elsewhere if cd fails. With exec the program takes the shell's place,
    // so the exit code is its own.
    std::string command =
        "cd " + text::shell_quote(folder.file("")) + " && exec " + text::shell_quote(program);
    for (const std::string& arg : args) command += ' ' + text::shell_quote(arg);
    // bash reads the $'...' words shell_quote gives control characters; not every sh does.
    fixture::ToolCommand run("/usr/bin/env");
    // VORL_EXE goes first, so that a value for it in env still wins.
    run.add_arg("bash").add_arg("-c").add_arg(command).remove_env("VORL_EXE");
    for (const auto& [name, value] : env) {
        if (value) {
            run.set_env(name, *value);
        } else {
            run.remove_env(name);
        }
    }
    auto result = std::move(run).run();
    // Only a run that gave no output object throws; a nonzero exit code is returned in Ran.
    if (!result.ok()) throw std::runtime_error(result.error().description);
    const fixture::ToolOutput& output = result.value();
    return Ran{output.exit_code(), output.stdout_bytes, output.stderr_bytes};
}

std::string Folder::read(const std::string& name) const {
    return support::read_file(file(name));
}

void Folder::write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a program is run on the file.
    std::ofstream(file(name), std::ios::binary) << bytes;
}

Ran report(const Folder& folder, const std::vector<std::string>& args) {
    return run_in(folder, REPORT, args);
}

Ran suite(const Folder& folder, const std::vector<std::string>& args) {
    return run_in(folder, SUITE, args);
}

std::string made_results(const MadeRun& run) {
    Json selection = Json::array();
    Json tests = Json::array();
    for (const MadeTest& test : run.tests) {
        selection.push_back(test.name);
        tests.push_back(Json{{"name", test.name},
                             {"file", "suite/native_vorl.cpp"},
                             {"line", 1},
                             {"ignored", false},
                             {"description", test.description}});
    }
    std::vector<Json> events{
        Json{{"type", "suite"},
             {"event", "started"},
             {"format", "1.0"},
             {"test_count", run.tests.size()},
             {"label", run.label},
             {"platform", "linux-x86_64"},
             {"vorl", "/usr/bin/vorl"},
             {"suite_version", "0.2.0"},
             {"suite_revision", "abc1234"},
             {"started_at", run.started_at},
             {"shard", {{"index", 1}, {"count", 1}}},
             {"selection", selection},
             {"filters", {{"include", Json::array()}, {"skip", Json::array()}, {"exact", false}}},
             {"tests", tests}}};
    // A test without a result stays in test_count but adds no events and no count: one ok, one
    // failed and one null result give test_count 3, passed 1, failed 1.
    std::size_t passes = 0;
    std::size_t failures = 0;
    for (const MadeTest& test : run.tests) {
        if (test.result.is_null()) continue;
        events.push_back(Json{{"type", "test"}, {"event", "started"}, {"name", test.name}});
        Json result{{"type", "test"}, {"name", test.name}};
        result.update(test.result);
        events.push_back(result);
        (test.result["event"] == "ok" ? passes : failures) += 1;
    }
    // The ending is taken from the run as given, not worked out from the failures.
    events.push_back(Json{{"type", "suite"},
                          {"event", run.ending},
                          {"passed", passes},
                          {"failed", failures},
                          {"ignored", 0},
                          {"measured", 0},
                          {"filtered_out", 0},
                          {"exec_time", 1.5}});
    return text_of(events);
}

Json passed(const std::string& output) {
    return Json{{"event", "ok"}, {"exec_time", 0.25}, {"stdout", output}};
}

Json failed(const std::string& message, const std::string& output) {
    return Json{{"event", "failed"},
                {"exec_time", 0.5},
                {"message", message},
                {"location", "suite/native_vorl.cpp:80:5"},
                {"stdout", output}};
}

std::vector<Json> events_of(const std::string& text) {
    std::vector<Json> events;
    std::size_t start = 0;
    // Text after the last newline is not parsed: "{}\n{}\n{" gives two events. An empty line makes
    // the parser throw.
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        events.push_back(Json::parse(text.substr(start, end - start)));
    }
    return events;
}

std::vector<std::string> verdicts_of(const std::vector<Json>& events) {
    std::vector<std::string> lines;
    for (const Json& event : events) {
        if (event["type"] == "test" && event["event"] != "started") {
            lines.push_back(event["name"].get<std::string>() + ' ' +
                            event["event"].get<std::string>());
        }
    }
    // Sorting makes lists comparable whatever order the tests ran in.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string with_start(const std::string& results, const std::function<void(Json&)>& change) {
    std::vector<Json> events = events_of(results);
    // The start is taken to be the first line, so the results must hold at least one.
    change(events.front());
    return text_of(events);
}

/// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so `to` may contain `from`: "a" to "aa" turns
    // "aba" into "aabaa". An empty `from` would match without end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string text_of(const std::vector<Json>& events) {
    std::string text;
    // dump escapes newlines inside strings, so each event stays on one line. The last one gets its
    // newline too, without which events_of would drop it.
    for (const Json& event : events) text += event.dump() + '\n';
    return text;
}

}  // namespace report_tests
