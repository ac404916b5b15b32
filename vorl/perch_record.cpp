#include "vorl/perch_record.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace vorl {

std::string to_json(const PerchRecord& record) {
    // ordered_json keeps insertion order: readers of the registry rely on the member order.
    nlohmann::ordered_json json;
    json["vorl_id"] = record.vorl_id;
    json["pid"] = record.pid;
    json["mode"] = record.mode;
    json["started"] = record.started;
    json["session_id"] = record.session_id;
    json["state"] = record.state;
    return json.dump();
}

std::string describe_perch(const PerchRecord& record) {
    return record.vorl_id + " state=" + record.state + " pid=" + std::to_string(record.pid) +
           " session=" + record.session_id + " started=" + record.started + "\n";
}

namespace {

bool read_string(const nlohmann::json& json, const char* key, std::string& out,
                 std::string& problem) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
        problem = std::string("member \"") + key + "\" missing or not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<PerchRecord> parse_perch_record(std::string_view text, std::string& problem) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        problem = "not a JSON object";
        return std::nullopt;
    }
    PerchRecord record;
    const auto pid = json.find("pid");
    if (pid == json.end() || !pid->is_number_integer()) {
        problem = "member \"pid\" missing or not an integer";
        return std::nullopt;
    }
    record.pid = pid->get<std::int64_t>();
    if (!read_string(json, "vorl_id", record.vorl_id, problem) ||
        !read_string(json, "mode", record.mode, problem) ||
        !read_string(json, "started", record.started, problem) ||
        !read_string(json, "session_id", record.session_id, problem) ||
        !read_string(json, "state", record.state, problem)) {
        return std::nullopt;
    }
    return record;
}

std::string utc_timestamp_now() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace vorl
