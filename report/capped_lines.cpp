#include "report/capped_lines.h"

#include <charconv>
#include <utility>

#include "text/utf8.h"

namespace report {

CappedLines::CappedLines(std::size_t end_size, bool keep_raw, Take take)
    : end_size_(end_size), keep_raw_(keep_raw), take_(std::move(take)) {}

void CappedLines::add(std::string_view bytes) {
    while (!bytes.empty()) {
        // A line feed ends a line wherever it stands: JSON writes one in a string as "\n".
        const std::size_t line_feed = bytes.find('\n');
        const std::string_view part = bytes.substr(0, line_feed);
        if (!part.empty()) {
            line_started_ = true;
            if (keep_raw_) raw_ += part;
            add_in_line(part);
        }
        if (line_feed == std::string_view::npos) return;
        end_line(true);
        bytes.remove_prefix(line_feed + 1);
    }
}

void CappedLines::finish() {
    if (line_started_) end_line(false);
}

void CappedLines::add_in_line(std::string_view bytes) {
    while (!bytes.empty()) {
        if (in_string_) {
            add_in_string(bytes);
            continue;
        }
        const std::size_t quote = bytes.find('"');
        if (quote == std::string_view::npos) {
            append_text(bytes);
            return;
        }
        append_text(bytes.substr(0, quote + 1));
        bytes.remove_prefix(quote + 1);
        in_string_ = true;
    }
}

void CappedLines::add_in_string(std::string_view& bytes) {
    if (!cut_) {
        // A short string passes as written; only its end is looked for.
        std::size_t at = 0;
        for (; at < bytes.size(); ++at) {
            if (!escape_.empty()) {
                escape_.clear();
            } else if (bytes[at] == '\\') {
                escape_ = "\\";
            } else if (bytes[at] == '"') {
                break;
            }
        }
        string_.append(bytes.substr(0, at));
        bytes.remove_prefix(at);
        if (string_.size() > 2 * end_size_) {
            start_cutting();
        } else if (!bytes.empty()) {
            append_text(string_);
            append_text("\"");
            bytes.remove_prefix(1);
            string_.clear();
            in_string_ = false;
        }
        return;
    }
    // Decoded a part at a time, so that the ends see few and long appends.
    while (!bytes.empty()) {
        if (!escape_.empty()) {
            add_escape(bytes.front());
            bytes.remove_prefix(1);
            continue;
        }
        const std::size_t special = bytes.find_first_of("\\\"");
        add_decoded(bytes.substr(0, special));
        if (special == std::string_view::npos) {
            bytes = {};
            break;
        }
        const char c = bytes[special];
        bytes.remove_prefix(special + 1);
        if (c == '"') {
            end_string();
            return;
        }
        escape_ = "\\";
    }
    pass_decoded();
}

void CappedLines::start_cutting() {
    cut_.emplace(end_size_);
    escape_.clear();
    std::string_view written = string_;
    add_in_string(written);
    string_.clear();
}

void CappedLines::add_decoded(std::string_view bytes) {
    if (bytes.empty()) return;
    if (high_half_) add_character(text::replacement_character);
    decoded_.append(bytes);
}

void CappedLines::add_character(char32_t c) {
    high_half_.reset();
    text::append_utf8(decoded_, c);
}

void CappedLines::pass_decoded() {
    cut_->append(decoded_);
    decoded_.clear();
}

void CappedLines::add_escape(char c) {
    escape_ += c;
    if (escape_.size() == 2) {
        char decoded = 0;
        switch (c) {
            case 'u':
                return;
            case '"':
            case '\\':
            case '/':
                decoded = c;
                break;
            case 'b':
                decoded = '\b';
                break;
            case 'f':
                decoded = '\f';
                break;
            case 'n':
                decoded = '\n';
                break;
            case 'r':
                decoded = '\r';
                break;
            case 't':
                decoded = '\t';
                break;
            default:
                escape_.clear();
                add_character(text::replacement_character);
                return;
        }
        escape_.clear();
        add_decoded(std::string_view(&decoded, 1));
        return;
    }
    if (escape_.size() < 6) return;
    unsigned unit = 0;
    const char* digits = escape_.data() + 2;
    const auto [stop, error] = std::from_chars(digits, digits + 4, unit, 16);
    escape_.clear();
    if (error != std::errc() || stop != digits + 4) {
        add_character(text::replacement_character);
        return;
    }
    add_code_unit(unit);
}

void CappedLines::add_code_unit(char32_t unit) {
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high_half_ && low) {
        add_character(0x10000 + ((*high_half_ - 0xD800) << 10) + (unit - 0xDC00));
        return;
    }
    if (high_half_) add_character(text::replacement_character);
    if (high) {
        high_half_ = unit;
        return;
    }
    add_character(low ? text::replacement_character : unit);
}

void CappedLines::end_string() {
    if (high_half_) add_character(text::replacement_character);
    pass_decoded();
    append_text(json_string_inside(cut_->shown()));
    append_text("\"");
    cut_.reset();
    in_string_ = false;
}

void CappedLines::append_text(std::string_view bytes) {
    if (too_long_) return;
    if (text_.size() + bytes.size() > max_line_size) {
        text_.append(bytes.substr(0, max_line_size - text_.size()));
        too_long_ = true;
        return;
    }
    text_.append(bytes);
}

void CappedLines::end_line(bool whole) {
    // A string the line feed cut off stays open: the line is not JSON, as written.
    if (in_string_ && cut_) pass_decoded();
    if (in_string_) append_text(cut_ ? json_string_inside(cut_->shown()) : string_);
    take_(Line{text_, raw_, whole, too_long_});
    // A taker that kept the line moved it: what is left is cleared either way.
    text_.clear();
    raw_.clear();
    string_.clear();
    escape_.clear();
    decoded_.clear();
    cut_.reset();
    high_half_.reset();
    in_string_ = false;
    too_long_ = false;
    line_started_ = false;
}

}  // namespace report
