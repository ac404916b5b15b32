#include "vorl/process_stamp.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>

#include "vorl/private_files.h"

namespace vorl {

namespace {

/// What /proc/PID/stat says about the process: its state letter and start time. Nothing when
/// the process does not exist or /proc cannot tell.
struct ProcStat {
    char state = '?';
    unsigned long long start_ticks = 0;
};

std::optional<ProcStat> read_proc_stat(long pid) {
    std::string text;
    std::string problem;
    if (!read_small_file("/proc/" + std::to_string(pid) + "/stat", 4096, text, problem)) {
        return std::nullopt;
    }
    // The command name in parentheses may hold spaces and ')': the fields start after the last.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(text).substr(close + 1);
    ProcStat stat;
    // Fields after the name: 3 state, ..., 22 starttime.
    for (int field = 3; field <= 22; ++field) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(start);
        const std::size_t end = rest.find(' ');
        const std::string_view value = rest.substr(0, end);
        if (field == 3) stat.state = value.empty() ? '?' : value.front();
        if (field == 22) {
            const auto [ptr, ec] =
                std::from_chars(value.data(), value.data() + value.size(), stat.start_ticks);
            if (ec != std::errc{}) return std::nullopt;
            return stat;
        }
        if (end == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(end);
    }
    return std::nullopt;
}

bool read_number(std::string_view& text, auto& out) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc{} || ptr == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    return true;
}

bool skip_dash(std::string_view& text) {
    if (text.empty() || text.front() != '-') return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

ProcessStamp current_process_stamp() {
    static const ProcessStamp self = [] {
        const long pid = static_cast<long>(::getpid());
        const std::optional<ProcStat> stat = read_proc_stat(pid);
        return ProcessStamp{pid, stat ? stat->start_ticks : 0};
    }();
    return self;
}

bool is_running(const ProcessStamp& stamp) {
    // Pids outside the positive int range would address process groups or everything.
    if (stamp.pid <= 0 || stamp.pid > INT_MAX) return false;
    if (const std::optional<ProcStat> stat = read_proc_stat(stamp.pid)) {
        return stat->state != 'Z' && stat->state != 'X' &&
               (stamp.start_ticks == 0 || stat->start_ticks == stamp.start_ticks);
    }
    // Without /proc only the pid can be asked about; signal 0 delivers nothing.
    return ::kill(static_cast<pid_t>(stamp.pid), 0) == 0 || errno == EPERM;
}

std::string unique_name_part() {
    static unsigned long counter = 0;
    const ProcessStamp self = current_process_stamp();
    return std::to_string(self.pid) + "-" + std::to_string(self.start_ticks) + "-" +
           std::to_string(++counter);
}

std::optional<ProcessStamp> parse_unique_name_part(std::string_view text, std::string_view& rest) {
    ProcessStamp stamp;
    unsigned long counter = 0;
    if (!read_number(text, stamp.pid) || !skip_dash(text) ||
        !read_number(text, stamp.start_ticks) || !skip_dash(text) || !read_number(text, counter)) {
        return std::nullopt;
    }
    if (!text.empty() && !skip_dash(text)) return std::nullopt;
    rest = text;
    return stamp;
}

}  // namespace vorl
