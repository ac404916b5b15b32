#include "vorl/process_stamp.h"

#include <signal.h>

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

}  // namespace

ProcessStamp current_process_stamp() {
    static const ProcessStamp self = [] {
        const long pid = current_process_id();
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

void hold_claim(NativeHandle) {
    // The claim's name carries the start time, which tells a reused pid apart.
}

bool claim_is_abandoned(const std::filesystem::path&, const ProcessStamp& owner) {
    return !is_running(owner);
}

}  // namespace vorl
