#include "vorl/path_text.h"

namespace vorl {

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string path_text(const std::filesystem::path& base, std::string_view below) {
    if (below.empty()) return path_text(base);
    return path_text((base / path_from_utf8(below)).make_preferred());
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace vorl
