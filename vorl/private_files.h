#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorl {

/// Creates `dir` and any missing parents with mode 0700; an existing folder is kept.
/// Throws a ToolError naming the folder on failure.
void make_private_dirs(const std::filesystem::path& dir);

/// Replaces `target` with `content` at once (temporary file beside it, mode 0600, then
/// rename), so a reader sees the old or the new content, never a part. Throws a ToolError.
void write_private_file_atomically(const std::filesystem::path& target, std::string_view content);

/// Creates `path` as an empty file of mode 0600 if it is missing. Throws a ToolError.
void touch_private_file(const std::filesystem::path& path);

/// The whole content of `path`; false with errno set when it cannot be opened or read.
bool read_whole_file(const std::filesystem::path& path, std::string& out);

/// The names in folder `dir` for which `keep` holds, sorted; an absent folder has none.
std::vector<std::string> sorted_entry_names(const std::filesystem::path& dir,
                                            bool (*keep)(std::string_view name));

/// A name no other process or call of this process uses at the same time: "<pid>-<counter>".
std::string process_unique_suffix();

}  // namespace vorl
