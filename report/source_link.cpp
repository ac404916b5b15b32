/*
 * Builds a link to a source line by appending an escaped path to a base address, once both have
 * passed their checks.
 */
#include "report/source_link.h"

#include <algorithm>

namespace report {
namespace {

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

/// Whether `file` names a place below the folder it is relative to.
bool stays_inside(std::string_view file) {
    if (file.empty() || file.front() == '/' || file.front() == '\\') return false;
    std::size_t start = 0;
    // Compares whole parts between slashes of either kind: "a/../b" is refused at its second part,
    // while "a..b" is one part and passes.
    while (start <= file.size()) {
        const std::size_t end = std::min(file.find_first_of("/\\", start), file.size());
        if (file.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool is_source_url(std::string_view base) {
    return base.starts_with("https://") || base.starts_with("http://");
}

std::string source_link(std::string_view base, std::string_view file, unsigned line) {
    if (base.empty() || !is_source_url(base) || !stays_inside(file)) return "";
    // No slash is added between base and file, so base must bring its own.
    std::string link(base);
    for (const char c : file) {
        if (unreserved(c)) {
            link += c;
        } else {
            constexpr char hex[] = "0123456789ABCDEF";
            // Made unsigned before the shift, since a negative char would index outside hex; byte
            // 0xC3 becomes "%C3".
            const auto byte = static_cast<unsigned char>(c);
            link += '%';
            link += hex[byte >> 4];
            link += hex[byte & 0xF];
        }
    }
    return link + "#L" + std::to_string(line);
}

}  // namespace report
