#include "text/lines.h"

#include "text/utf8.h"

namespace text {

std::string complete_lines(std::string_view bytes, bool ended) {
    std::string lines;
    lines.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t feed = bytes.find('\n');
        if (feed == std::string_view::npos && !ended) break;
        std::string_view line = bytes.substr(0, feed);
        bytes.remove_prefix(feed == std::string_view::npos ? bytes.size() : feed + 1);
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines += decode_utf8_lossy(line);
        lines += '\n';
    }
    return lines;
}

}  // namespace text
