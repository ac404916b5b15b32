// vorl-suite-report: shows, joins and compares the results files that vorl-suite --json writes.

#include <exception>
#include <string>
#include <vector>

#include "process/command_arguments.h"
#include "process/file_descriptor.h"
#include "process/standard_streams.h"
#include "report/bash_completion.h"
#include "report/command_line.h"
#include "report/commands.h"
#include "report/help_text.h"
#include "report/input_error.h"
#include "report/shown_text.h"
#include "version/project_version.h"

namespace {

constexpr int bad_input_status = 2;

/// `message` as one line of standard error, whatever bytes it holds.
void report_error(const std::string& message) {
    std::string line;
    for (const char c : message) line += c == '\n' ? ' ' : c;
    static_cast<void>(
        process::write_all(process::STANDARD_ERROR, "error: " + report::shown_text(line) + '\n'));
}

/// The answer of a mode that reads no results file.
int answer(const std::string& text) {
    return process::write_all(process::STANDARD_OUTPUT, text) == 0 ? 0 : bad_input_status;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output is an error to report, not a signal; bytes go out as they are.
    process::turn_broken_pipes_into_errors();
    process::write_standard_streams_as_bytes();
    try {
        const report::Request request =
            report::parse_command_line(process::command_arguments(argc, argv));
        switch (request.mode) {
            case report::Request::Mode::help:
                return answer(report::help_text());
            case report::Request::Mode::version:
                return answer(version::version_line("vorl-suite-report") + '\n');
            case report::Request::Mode::completion:
                return answer(report::bash_completion());
            case report::Request::Mode::run:
                return report::run_command(request);
        }
    } catch (const report::InputError& error) {
        report_error(error.what());
    } catch (const std::exception& error) {
        // What the libraries throw on input this program did not foresee, or when memory runs
        // out: still one line and the status of bad input.
        report_error(std::string("cannot make the report: ") + error.what());
    }
    return bad_input_status;
}
