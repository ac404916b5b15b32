#include "vorl/perch_record.h"

#include <array>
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
    const std::string pid = std::to_string(record.pid);
    std::string line;
    line.reserve(record.vorl_id.size() + record.state.size() + pid.size() +
                 record.session_id.size() + record.started.size() + 40);
    line.append(record.vorl_id).append(" state=").append(record.state).append(" pid=");
    line.append(pid).append(" session=").append(record.session_id).append(" started=");
    line.append(record.started).append("\n");
    return line;
}

namespace {

/// The members a record needs, in the order their absence is reported.
enum Member { pid, vorl_id, mode, started, session_id, state, member_count };
constexpr std::array<const char*, member_count> member_names{"pid",     "vorl_id",    "mode",
                                                             "started", "session_id", "state"};

/// Takes a record's members straight from the parser's events, without building a document:
/// `list` reads every record, and a document of maps and strings per record costs more than
/// the rest of the command. The outcome is the one of a parse into a document: the object's
/// last member of a name counts, other members and nesting are ignored.
class RecordReader {
  public:
    explicit RecordReader(PerchRecord& record) : record_(record) {}

    /// What is wrong with the record after a successful parse; empty when it is whole.
    std::string problem() const {
        if (!is_object_) return "not a JSON object";
        for (int member = 0; member < member_count; ++member) {
            if (!seen_[member]) {
                return std::string("member \"") + member_names[member] + "\" missing or not " +
                       (member == pid ? "an integer" : "a string");
            }
        }
        return "";
    }

    // The parser's events (nlohmann::json_sax).
    bool null() { return other_value(); }
    bool boolean(bool) { return other_value(); }
    bool number_integer(std::int64_t value) { return integer(value); }
    bool number_unsigned(std::uint64_t value) { return integer(static_cast<std::int64_t>(value)); }
    bool number_float(double, const std::string&) { return other_value(); }
    bool binary(nlohmann::json::binary_t&) { return other_value(); }
    bool string(std::string& value) {
        if (std::string* field = string_field(); field && depth_ == 1) {
            *field = std::move(value);
            seen_[next_] = true;
        } else {
            other_value();
        }
        next_ = member_count;
        return true;
    }
    bool start_object(std::size_t) {
        if (depth_ == 0) is_object_ = true;
        other_value();
        ++depth_;
        return true;
    }
    bool start_array(std::size_t) {
        other_value();
        ++depth_;
        return true;
    }
    bool end_object() { return end_container(); }
    bool end_array() { return end_container(); }
    bool key(std::string& name) {
        if (depth_ != 1) return true;
        next_ = member_count;
        for (int member = 0; member < member_count; ++member) {
            if (name == member_names[member]) next_ = member;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

  private:
    std::string* string_field() {
        switch (next_) {
            case vorl_id:
                return &record_.vorl_id;
            case mode:
                return &record_.mode;
            case started:
                return &record_.started;
            case session_id:
                return &record_.session_id;
            case state:
                return &record_.state;
            default:
                return nullptr;
        }
    }
    bool integer(std::int64_t value) {
        if (depth_ == 1 && next_ == pid) {
            record_.pid = value;
            seen_[pid] = true;
            next_ = member_count;
            return true;
        }
        return other_value();
    }
    /// A value that is not what the member it belongs to needs (at the top level only).
    bool other_value() {
        if (depth_ == 1 && next_ != member_count) seen_[next_] = false;
        next_ = member_count;
        return true;
    }
    bool end_container() {
        --depth_;
        return true;
    }

    PerchRecord& record_;
    std::array<bool, member_count> seen_{};
    int next_ = member_count;  ///< the member whose value comes next, if it is one of ours
    int depth_ = 0;
    bool is_object_ = false;
};

/// Reads the exact form to_json writes when every string in it is printable ASCII other than
/// '"' and '\\', and the pid has at most 18 digits: JSON without escapes or anything a parser
/// could read otherwise, taken here without one. Nothing for any other text, which the JSON
/// parser then reads. `list` reads every record; this is most of what it saves.
std::optional<PerchRecord> read_written_form(std::string_view text) {
    const auto literal = [&text](std::string_view part) {
        if (!text.starts_with(part)) return false;
        text.remove_prefix(part.size());
        return true;
    };
    // A value and its closing quote.
    const auto plain_string = [&text](std::string& out) {
        for (std::size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '"') {
                out.assign(text.substr(0, at));
                text.remove_prefix(at + 1);
                return true;
            }
            if (c < 0x20 || c > 0x7e || c == '\\') return false;
        }
        return false;
    };
    const auto small_number = [&text](std::int64_t& out) {
        std::size_t digits = 0;
        out = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            out = out * 10 + (text[digits] - '0');
            ++digits;
        }
        // JSON has no leading zeros; 18 digits always fit.
        if (digits == 0 || digits > 18 || (digits > 1 && text[0] == '0')) return false;
        text.remove_prefix(digits);
        return true;
    };
    PerchRecord record;
    if (literal(R"({"vorl_id":")") && plain_string(record.vorl_id) && literal(R"(,"pid":)") &&
        small_number(record.pid) && literal(R"(,"mode":")") && plain_string(record.mode) &&
        literal(R"(,"started":")") && plain_string(record.started) &&
        literal(R"(,"session_id":")") && plain_string(record.session_id) &&
        literal(R"(,"state":")") && plain_string(record.state) && literal("}") && text.empty()) {
        return record;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PerchRecord> parse_perch_record(std::string_view text, std::string& problem) {
    if (std::optional<PerchRecord> record = read_written_form(text)) return record;
    PerchRecord record;
    RecordReader reader(record);
    if (!nlohmann::json::sax_parse(text, &reader)) {
        problem = "not a JSON object";
        return std::nullopt;
    }
    problem = reader.problem();
    if (!problem.empty()) return std::nullopt;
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
