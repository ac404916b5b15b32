#include "vorl/process_stamp.h"

#include <charconv>

namespace vorl {

namespace {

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
