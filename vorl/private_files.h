#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorl/unique_handle.h"

namespace vorl {

// The tool's file operations. Failures of the plain operations are reported through errno: on
// Windows the Win32 error is translated to the errno value that means the same (ENOENT,
// EEXIST, EACCES, ENOTEMPTY, ...), so callers test one set of values on every system.

/// What lies at a path, the entry itself and not what a link names.
enum class EntryKind { none, folder, regular_file, link, other };

/// The kind of the entry at `path` (a symbolic link, junction or other reparse point is a
/// link); none when nothing is there. Throws a ToolError ("cannot look up PATH: ...") when
/// the entry cannot be seen.
EntryKind entry_kind(const std::filesystem::path& path);

/// Creates `dir` and any missing parents, private to the user; an existing folder is kept.
/// Throws a ToolError naming the folder on failure.
void make_private_dirs(const std::filesystem::path& dir);

/// Creates the single folder `dir`, private to the user, unless a real folder is there
/// already; a link or anything else in its place is an error, never followed. Throws a
/// ToolError.
void make_private_dir(const std::filesystem::path& dir);

/// Creates the new file `path` for writing, private to the user (mode 0600; on Windows an
/// access list for the user alone). An existing entry of that name, a link included, is an
/// error. Not open on failure, with errno set.
UniqueHandle create_private_file(const std::filesystem::path& path);

/// Creates the new file `path` with `content`, as create_private_file. Throws a ToolError.
void write_new_private_file(const std::filesystem::path& path, std::string_view content);

/// Replaces `target` with `content` at once (temporary file beside it, then rename), so a
/// reader sees the old or the new content, never a part. A link at `target` is replaced, never
/// followed. Throws a ToolError.
void write_private_file_atomically(const std::filesystem::path& target, std::string_view content);

/// Renames `from` to `to` in one step. A file at `to` is replaced (a link there is replaced,
/// not followed); a folder at `to` is an error (EEXIST or ENOTEMPTY). Of several processes
/// renaming the same entry away, one succeeds and the others fail with ENOENT. False with
/// errno set.
bool rename_entry(const std::filesystem::path& from, const std::filesystem::path& to);

/// Removes the file or link `path` itself; false with errno set (ENOENT when it is gone).
bool remove_file(const std::filesystem::path& path);

/// Opens `path` for reading without following a link in its last part and without waiting on
/// a FIFO. Only a regular file is opened; otherwise the result is closed and `problem` says
/// why, naming the path (left empty when the file simply does not exist). `size`, when given,
/// receives the file's size as it was opened.
UniqueHandle open_regular_file(const std::filesystem::path& path, std::string& problem,
                               std::uint64_t* size = nullptr);

/// Reads the open regular file `file`, `size` bytes long when it was opened, to its end into
/// `out`, unless it holds more than `max_bytes`; otherwise false with `problem` naming the
/// file, `below` the folder `base` (see path_text), and the reason.
bool read_whole_file(NativeHandle file, std::uint64_t size, std::uint64_t max_bytes,
                     const std::filesystem::path& base, std::string_view below, std::string& out,
                     std::string& problem);

/// The whole content of the regular file `path` when it holds at most `max_bytes`; otherwise
/// false with `problem` naming the path and the reason (empty when the file does not exist).
bool read_small_file(const std::filesystem::path& path, std::uint64_t max_bytes, std::string& out,
                     std::string& problem);

/// A folder held open for reading what lies below it, following no link below it (the folder's
/// own path may pass through links: the data home may be one). Move-only.
class Folder {
  public:
    /// Opens the folder `path`; nothing when it does not exist. Throws a ToolError ("cannot
    /// read folder PATH: ...") when it cannot be opened.
    static std::optional<Folder> open(const std::filesystem::path& path);

    /// The names in the folder for which `keep` holds, sorted. Throws a ToolError when the
    /// folder cannot be read.
    std::vector<std::string> sorted_entry_names(bool (*keep)(std::string_view name)) const;

    /// As read_small_file for `relative` below the folder: plain names joined by "/", none of
    /// which may be a link.
    bool read_small_file(std::string_view relative, std::uint64_t max_bytes, std::string& out,
                         std::string& problem) const;

    /// The folder's path.
    const std::filesystem::path& path() const { return path_; }

  private:
    Folder(std::filesystem::path path, UniqueHandle handle);

    std::filesystem::path path_;
    UniqueHandle handle_;  ///< POSIX: the open folder; Windows: unused, lookups go by path
};

/// The names in folder `dir` for which `keep` holds, sorted; an absent folder has none. A
/// folder that cannot be read throws a ToolError.
std::vector<std::string> sorted_entry_names(const std::filesystem::path& dir,
                                            bool (*keep)(std::string_view name));

/// Leaves in `names` those for which `keep` holds, sorted.
void keep_sorted(std::vector<std::string>& names, bool (*keep)(std::string_view name));

/// Removes `path` with everything below it, following no link; what is already gone is no
/// error. Returns 0, or the errno of the first thing that could not be removed.
int remove_tree(const std::filesystem::path& path);

/// A new file without a name, gone with its handle, so no crash can leave it behind: in
/// $TMPDIR, else /tmp; on Windows in the user's temporary folder. Throws a ToolError.
UniqueHandle unnamed_temp_file();

/// How a copy_to_end went.
struct CopyResult {
    bool ok = true;             ///< false with errno set when reading or writing failed
    bool write_failed = false;  ///< when not ok: the write side failed, not the read side
    std::uint64_t bytes = 0;    ///< bytes copied
    char last = 0;              ///< the last byte copied, when any
};

/// Copies the file `from` from `offset` to its end into `to` in 64 KiB chunks, so memory stays
/// small whatever the size.
CopyResult copy_to_end(NativeHandle from, std::uint64_t offset, NativeHandle to);

}  // namespace vorl
