#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vorl/unique_handle.h"

namespace vorl {

/// One process as it can be told apart from a later process that reuses its pid: the pid and
/// the process's start time as the system keeps it (Linux: clock ticks since boot from
/// /proc/PID/stat; Windows: its creation time in 100 ns units). 0 where the system gives no
/// start time to anyone (the portable POSIX build): then the pid alone is compared.
struct ProcessStamp {
    long pid = 0;
    unsigned long long start_ticks = 0;

    bool operator==(const ProcessStamp&) const = default;
};

/// The stamp of the calling process.
ProcessStamp current_process_stamp();

/// The calling process's id.
long current_process_id();

/// The id of the process that started the calling one (on Windows: as recorded when this
/// process was created; that process may have ended since).
long parent_process_id();

/// True while the process the stamp names still runs: its pid exists, has not ended (no
/// zombie) and, where the stamp has a start time, started then; a pid reused by a newer
/// process counts as ended. Pids outside 1..INT_MAX never run.
bool is_running(const ProcessStamp& stamp);

/// Marks the message `file`, open in this process and about to be claimed, as held by this
/// process for as long as the handle stays open. Where start times exist the claim's name says
/// enough and this does nothing; on the portable POSIX build it takes a read lock (fcntl),
/// which the system releases when the process ends, however it ends.
void hold_claim(NativeHandle file);

/// True when the claim file at `path`, named with owner `owner`, belongs to a process that has
/// ended, so the message must go back into the inbox. A pid reused since never keeps a claim:
/// the start time, or on the portable POSIX build the lock of hold_claim, tells the owner.
bool claim_is_abandoned(const std::filesystem::path& path, const ProcessStamp& owner);

/// A name part no other process, and no other call of this process, uses at the same time:
/// "PID-START-COUNTER". Later commands read the owner back from it to sweep what an ended
/// process left behind.
std::string unique_name_part();

/// The owner named by a unique_name_part at the start of `text`, and in `rest` what follows it
/// after one "-" (empty when nothing does); nothing when `text` does not start with one.
std::optional<ProcessStamp> parse_unique_name_part(std::string_view text, std::string_view& rest);

}  // namespace vorl
