#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorl {

/// One process as it can be told apart from a later process that reuses its pid: the pid and
/// the kernel's start time of the process (clock ticks since boot; 0 when /proc is missing).
struct ProcessStamp {
    long pid = 0;
    unsigned long long start_ticks = 0;

    bool operator==(const ProcessStamp&) const = default;
};

/// The stamp of the calling process.
ProcessStamp current_process_stamp();

/// True while the process the stamp names still runs: its pid exists, is not a zombie, and
/// started when the stamp says. A pid reused by a newer process counts as ended.
bool is_running(const ProcessStamp& stamp);

/// A name part no other process, and no other call of this process, uses at the same time:
/// "PID-START-COUNTER". Later commands read the owner back from it to sweep what a dead
/// process left behind.
std::string unique_name_part();

/// The owner named by a unique_name_part at the start of `text`, and in `rest` what follows it
/// after one "-" (empty when nothing does); nothing when `text` does not start with one.
std::optional<ProcessStamp> parse_unique_name_part(std::string_view text, std::string_view& rest);

}  // namespace vorl
