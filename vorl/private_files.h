#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "vorl/unique_fd.h"

namespace vorl {

/// Creates `dir` and any missing parents with mode 0700; an existing folder is kept.
/// Throws a ToolError naming the folder on failure.
void make_private_dirs(const std::filesystem::path& dir);

/// Creates the single folder `dir` (mode 0700) unless a real folder is there already; a link
/// or anything else in its place is an error, never followed. Throws a ToolError.
void make_private_dir(const std::filesystem::path& dir);

/// Replaces `target` with `content` at once (temporary file beside it, mode 0600, then
/// rename), so a reader sees the old or the new content, never a part. A link at `target` is
/// replaced, never followed. Throws a ToolError.
void write_private_file_atomically(const std::filesystem::path& target, std::string_view content);

/// Creates the new file `path` (mode 0600) with `content`; an existing entry of that name, a
/// link included, is an error. Throws a ToolError.
void write_new_private_file(const std::filesystem::path& path, std::string_view content);

/// Opens `path` for reading without following a link and without waiting on a FIFO. Only a
/// regular file is opened; otherwise the result is closed and `problem` says why, naming the
/// path (left empty when the file simply does not exist).
UniqueFd open_regular_file(const std::filesystem::path& path, std::string& problem);

/// The whole content of the regular file `path` when it holds at most `max_bytes`; otherwise
/// false with `problem` naming the path and the reason (empty when the file does not exist).
bool read_small_file(const std::filesystem::path& path, std::uint64_t max_bytes, std::string& out,
                     std::string& problem);

/// The names in folder `dir` for which `keep` holds, sorted; an absent folder has none. A
/// folder that cannot be read throws a ToolError.
std::vector<std::string> sorted_entry_names(const std::filesystem::path& dir,
                                            bool (*keep)(std::string_view name));

/// Removes `path` with everything below it, following no link; what is already gone is no
/// error. Returns 0, or the errno of the first thing that could not be removed.
int remove_tree(const std::filesystem::path& path);

/// How a copy_to_end went.
struct CopyResult {
    bool ok = true;             ///< false with errno set when reading or writing failed
    bool write_failed = false;  ///< when not ok: the write side failed, not the read side
    std::uint64_t bytes = 0;    ///< bytes copied
    char last = 0;              ///< the last byte copied, when any
};

/// Copies `fd` from `offset` to its end into `out_fd` in 64 KiB chunks, so memory stays small
/// whatever the size.
CopyResult copy_to_end(int fd, std::uint64_t offset, int out_fd);

}  // namespace vorl
