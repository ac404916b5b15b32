#include "text/windows_path.h"

namespace text {

namespace {

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string extended_length_path(std::string_view path) {
    if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\") || path.starts_with("\\??\\")) {
        return std::string(path);
    }
    if (path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && path[2] == '\\') {
        return "\\\\?\\" + std::string(path);
    }
    // \\server\share: both parts must be there.
    if (path.starts_with("\\\\") && path.size() > 2 && path[2] != '\\') {
        const std::size_t share = path.find('\\', 2);
        if (share != std::string_view::npos && share + 1 < path.size() && path[share + 1] != '\\') {
            return "\\\\?\\UNC\\" + std::string(path.substr(2));
        }
    }
    return std::string(path);
}

}  // namespace text
