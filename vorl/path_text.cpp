#include "vorl/path_text.h"

namespace vorl {

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    std::string shown(text.begin(), text.end());
    // Windows paths in the extended-length form (file_system_path) are shown as users write
    // them; POSIX paths, whose separator is '/', are shown as they are.
    if constexpr (std::filesystem::path::preferred_separator == '\\') {
        if (shown.starts_with(R"(\\?\UNC\)")) return R"(\\)" + shown.substr(8);
        if (shown.starts_with(R"(\\?\)")) return shown.substr(4);
    }
    return shown;
}

std::string path_text(const std::filesystem::path& base, std::string_view below) {
    if (below.empty()) return path_text(base);
    return path_text((base / path_from_utf8(below)).make_preferred());
}

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace vorl
