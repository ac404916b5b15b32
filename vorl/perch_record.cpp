#include "vorl/perch_record.h"

#include <ctime>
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
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace vorl
