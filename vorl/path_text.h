#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorl {

/// The path as UTF-8 text (on POSIX its bytes as they are), for messages. Unlike
/// path::string() it never depends on the system's code page.
std::string path_text(const std::filesystem::path& path);

/// The text of `base` joined with `below` (plain names joined by "/"), in the system's
/// separators, for messages about a file looked up below a folder.
std::string path_text(const std::filesystem::path& base, std::string_view below);

/// The path that UTF-8 text names (on POSIX the bytes as they are).
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace vorl
