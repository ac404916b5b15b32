#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorl {

/// The content of a perch's info.json.
struct PerchRecord {
    std::string vorl_id;
    std::int64_t pid = 0;
    std::string mode = "listen";
    std::string started;  ///< "YYYY-MM-DDTHH:MM:SSZ"
    std::string session_id;
    std::string state = "listener";

    bool operator==(const PerchRecord&) const = default;
};

/// The record as one compact JSON line without a line end, members in the fixed order
/// vorl_id, pid, mode, started, session_id, state.
std::string to_json(const PerchRecord& record);

/// "ID state=STATE pid=PID session=SESSION started=STARTED" and a line feed: how `list` and
/// `session-resume` show a perch.
std::string describe_perch(const PerchRecord& record);

/// Parses a record; on failure returns nothing and sets `problem` to what is wrong.
std::optional<PerchRecord> parse_perch_record(std::string_view text, std::string& problem);

/// The current time as "YYYY-MM-DDTHH:MM:SSZ" (UTC, whole seconds).
std::string utc_timestamp_now();

}  // namespace vorl
