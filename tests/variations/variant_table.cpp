#include "tests/variations/variant_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/wrappers/stand_in_mailbox.h"
#include "tests/wrappers/tool_io.h"

namespace variations {
namespace {

using wrappers::Args;
using wrappers::data_home;
using wrappers::run_reference;
using wrappers::say;
using wrappers::starts_with;
using Code = std::optional<int>;
using Edit = std::function<std::string(const std::string&)>;

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool is_poll(const Args& a) {
    return starts_with(a, {"poll"});
}

/// `text` with `edit` applied to every line (without its line feed); line feeds are kept.
std::string each_line(const std::string& text, const Edit& edit) {
    std::string result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) return result + edit(text.substr(start));
        result += edit(text.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return result;
}

std::string keep(const std::string& text) {
    return text;
}

/// The reference run of `args`, its two streams passed through the edits; its own exit code
/// unless `code` says otherwise.
int reference_edited(const Args& args, const Edit& out, const Edit& err,
                     std::optional<int> code = std::nullopt) {
    const wrappers::ReferenceRun run = run_reference(args);
    return say(out(run.out), err(run.err), code.value_or(run.code));
}

/// `count` bytes of progress lines.
std::string chatter(size_t count) {
    std::string text;
    for (size_t line = 0; text.size() < count; ++line) {
        text += "vorl: still working, step " + std::to_string(line) + " of many\n";
    }
    return text;
}

/// The lines of `text` that start with `prefix`.
std::string lines_starting(const std::string& text, const std::string& prefix) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, prefix.size(), prefix) == 0)
            kept += text.substr(start, end - start);
        start = end;
    }
    return kept;
}

const std::string kLatin1Line = "\xe9tat: waiting\n";  // "état" in Latin-1: not UTF-8

void append_line(const std::filesystem::path& file, const std::string& line) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream(file, std::ios::app) << line << "\n";
}

// A helper that outlives the command by `ms` and holds none of its streams, or only its
// standard error.
void leave_helper(int ms, bool holding_stderr = false) {
    if (fork() != 0) return;
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < (holding_stderr ? 2 : 3); ++fd) dup2(null, fd);
    close_range(3, ~0U, 0);
    sleep_ms(ms);
    _exit(0);
}

const Variant kVariants[] = {
    {"plain", "none: every invocation goes to the reference tool",
     [](const Args&) -> Code { return std::nullopt; }},
    // Polling.
    {"poll_reads_stdin", "poll reads all of its standard input before it starts",
     [](const Args& a) -> Code {
         if (is_poll(a)) wrappers::read_stdin();
         return std::nullopt;
     }},
    {"poll_stderr_160k", "poll writes 160 KB of progress lines to stderr while it waits",
     [](const Args& a) -> Code {
         if (!is_poll(a)) return std::nullopt;
         return wrappers::run_reference_beside(
             a, [] { say("", chatter(std::size_t{160} * 1024), 0); });
     }},
    {"poll_latin1_status_line", "poll prints a Latin-1 status line on stdout before the messages",
     [](const Args& a) -> Code {
         if (is_poll(a)) say(kLatin1Line, "", 0);
         return std::nullopt;
     }},
    {"poll_registers_after_150ms", "poll starts, and registers its perch, 150 ms late",
     [](const Args& a) -> Code {
         if (is_poll(a)) sleep_ms(150);
         return std::nullopt;
     }},
    {"poll_ends_700ms_after_wake", "a woken poll prints and ends 700 ms after its wake-up",
     [](const Args& a) -> Code {
         if (!is_poll(a)) return std::nullopt;
         const wrappers::ReferenceRun run = run_reference(a);
         sleep_ms(700);
         return say(run.out, run.err, run.code);
     }},
    {"kept_message_as_reply_to_only",
     "a poll that finds a kept message prints its sender line without the body",
     [](const Args& a) -> Code {
         const bool registers = std::find(a.begin(), a.end(), "--setup") != a.end();
         if (!is_poll(a) || registers) return std::nullopt;
         return reference_edited(
             a, [](const std::string& out) { return lines_starting(out, "__REPLY_TO__:"); }, keep);
     }},
    {"stand_in_mailbox",
     "deliver, send and poll keep messages in a mailbox of their own, polled every 10 ms",
     [](const Args& a) -> Code { return wrappers::stand_in(a, wrappers::PollQuirks{}); }},
    {"delivery_takes_300ms", "deliver and send take 300 ms",
     [](const Args& a) -> Code {
         if (starts_with(a, {"deliver"}) || starts_with(a, {"send"})) sleep_ms(300);
         return std::nullopt;
     }},
    // Text around the markers.
    {"stderr_text_around_markers", "every stderr line has a prefix and a suffix",
     [](const Args& a) -> Code {
         if (is_poll(a)) return std::nullopt;
         return reference_edited(a, keep, [](const std::string& err) {
             return each_line(err, [](const std::string& line) {
                 return "[vorl " + std::to_string(getpid()) + "] " + line + " (done)";
             });
         });
     }},
    {"stderr_one_line", "all of stderr on one line, the markers in its middle",
     [](const Args& a) -> Code {
         if (is_poll(a)) return std::nullopt;
         return reference_edited(a, keep, [](const std::string& err) {
             std::string joined = err;
             std::replace(joined.begin(), joined.end(), '\n', ';');
             return "vorl says: " + joined + " and that is all\n";
         });
     }},
    {"stderr_extra_lines", "extra lines before and after the markers on stderr",
     [](const Args& a) -> Code {
         if (is_poll(a)) return std::nullopt;
         return reference_edited(a, keep, [](const std::string& err) {
             return "vorl 9.9.9 starting\n\n" + err + "vorl: done\n";
         });
     }},
    {"stderr_unicode_around_markers", "UTF-8 symbols around every stderr line",
     [](const Args& a) -> Code {
         if (is_poll(a)) return std::nullopt;
         return reference_edited(a, keep, [](const std::string& err) {
             return each_line(err, [](const std::string& line) {
                 return "\xe2\x9c\x93 " + line + " \xe2\x80\x94 \xc3\xa9t\xc3\xa9";
             });
         });
     }},
    {"list_invalid_utf8_around_marker", "invalid UTF-8 around every line list writes on stderr",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"list"})) return std::nullopt;
         return reference_edited(a, keep, [](const std::string& err) {
             return each_line(err,
                              [](const std::string& line) { return "\xff " + line + " \xfe"; });
         });
     }},
    {"stderr_latin1_line", "a line that is not UTF-8 on stderr before the markers",
     [](const Args&) -> Code {
         say("", kLatin1Line, 0);
         return std::nullopt;
     }},
    {"stdout_chatter", "chatter on stdout wherever stdout is not pinned empty",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"list"})) say("vorl: running " + a.at(0) + "\n", "", 0);
         return std::nullopt;
     }},
    {"crlf_line_ends", "every line of both streams ends in CRLF",
     [](const Args& a) -> Code {
         const Edit crlf = [](const std::string& text) {
             return each_line(text, [](const std::string& line) { return line + "\r"; });
         };
         return reference_edited(a, crlf, crlf);
     }},
    {"no_final_line_feed", "neither stream ends with a line feed",
     [](const Args& a) -> Code {
         const Edit chop = [](const std::string& text) {
             return text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
         };
         return reference_edited(a, chop, chop);
     }},
    {"large_stderr", "4 MiB of progress lines on stderr before the markers",
     [](const Args& a) -> Code {
         if (is_poll(a)) return std::nullopt;
         say("", chatter(4 << 20), 0);
         return std::nullopt;
     }},
    // Not poll: writing 4 MiB could delay its registration past the settling pause on a busy
    // machine; the next row floods a poll's pipes with less.
    {"large_stdout", "4 MiB of chatter on stdout where stdout is not pinned empty",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"list"}) && !is_poll(a)) say(chatter(4 << 20), "", 0);
         return std::nullopt;
     }},
    // Twice what a pipe holds proves the suite drains a poll's pipes before the poll registers;
    // more would only bring the registration closer to the settling pause on a slow machine.
    {"poll_chatter_before_registering",
     "poll writes 128 KiB to stdout and to stderr, two pipes full each, before it registers",
     [](const Args& a) -> Code {
         if (is_poll(a)) say(chatter(128 << 10), chatter(128 << 10), 0);
         return std::nullopt;
     }},
    // Exit codes and listings the tests do not pin.
    {"stop_id_exits_3", "stop of one perch exits 3",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"stop"}) || a.size() < 2 || a[1] == "--all") return std::nullopt;
         return reference_edited(a, keep, keep, 3);
     }},
    {"stop_missing_exits_1", "stop of a missing perch confirms it and exits 1",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"stop"}) || a.size() < 2 || a[1] == "--all") return std::nullopt;
         if (std::filesystem::exists(std::filesystem::path(data_home()) / "vorlery" / a[1])) {
             return std::nullopt;
         }
         return reference_edited(a, keep, keep, 1);
     }},
    {"reply_exits_1", "reply exits 1 beside its marker",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"reply"})) return std::nullopt;
         return reference_edited(a, keep, keep, 1);
     }},
    {"reply_no_messages_exits_1", "reply finds nothing and exits 1",
     [](const Args& a) -> Code {
         return starts_with(a, {"reply"}) && a.size() > 2
                    ? Code(say("", "NO_MESSAGES:" + a[1] + "\n", 1))
                    : std::nullopt;
     }},
    {"commune_exits_2", "live commune exits 2 without a usage message",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"live", "commune"})) return std::nullopt;
         return reference_edited(a, keep, keep, 2);
     }},
    {"commune_leaves_stdin_unread", "live commune exits at once without reading its input",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"live", "commune"})) return std::nullopt;
         close(0);
         return say("", "vorl: nobody to commune with\n", 1);
     }},
    {"commune_usage_on_stdout", "live commune prints its usage on stdout only",
     [](const Args& a) -> Code {
         return starts_with(a, {"live", "commune"})
                    ? Code(say("Usage: vorl live commune ID\n", "", 2))
                    : std::nullopt;
     }},
    {"commune_capitals_usage", "live commune prints USAGE: in capitals",
     [](const Args& a) -> Code {
         return starts_with(a, {"live", "commune"})
                    ? Code(say("", "USAGE: vorl live commune ID\n", 2))
                    : std::nullopt;
     }},
    {"resume_extra_columns", "session-resume prints a header and extra columns",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"session-resume"})) return std::nullopt;
         return reference_edited(
             a,
             [](const std::string& out) {
                 return "PERCH DETAILS HOST\n" +
                        each_line(out, [](const std::string& line) { return line + " local"; });
             },
             keep);
     }},
    // The tool's surroundings.
    {"setup_ready_is_folder", "setup makes the perch's ready entry a folder",
     [](const Args& a) -> Code {
         if (!starts_with(a, {"setup"}) || a.size() < 2) return std::nullopt;
         const wrappers::ReferenceRun run = run_reference(a);
         const auto ready = std::filesystem::path(data_home()) / "vorlery" / a[1] / "ready";
         std::filesystem::remove(ready);
         std::filesystem::create_directory(ready);
         return say(run.out, run.err, run.code);
     }},
    {"extra_files_in_homes", "a log in the data home and a history file in the home",
     [](const Args& a) -> Code {
         const std::string line = a.empty() ? "" : a[0];
         append_line(std::filesystem::path(data_home()) / "vorl.log", line);
         if (const char* home = std::getenv("HOME")) {
             append_line(std::filesystem::path(home) / ".vorl_history", line);
         }
         return std::nullopt;
     }},
    {"short_lived_helper", "every command leaves a helper for 1 s that holds none of its streams",
     [](const Args&) -> Code {
         leave_helper(1000);
         return std::nullopt;
     }},
    // What a shell script's "sleep 20 >/dev/null &" leaves: the poller's standard error held
    // well past the suite's grace after the poller has ended.
    {"poll_leaves_stderr_holder", "poll leaves a process that holds its standard error for 20 s",
     [](const Args& a) -> Code {
         if (is_poll(a)) leave_helper(20000, true);
         return std::nullopt;
     }},
    // Past the suite's 5 s grace, so that the run is judged on what was read by then.
    {"setup_helper_holds_stderr_6s", "setup leaves a helper that holds its standard error for 6 s",
     [](const Args& a) -> Code {
         if (starts_with(a, {"setup"})) leave_helper(6000, true);
         return std::nullopt;
     }},
};

}  // namespace

std::span<const Variant> all_variants() {
    return kVariants;
}

}  // namespace variations
