#include "vorl/private_files.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "vorl/path_text.h"
#include "vorl/process_stamp.h"
#include "vorl/tool_error.h"
#include "vorl/unique_handle.h"

namespace vorl {

namespace {

std::string too_large(const std::string& shown_path, std::uint64_t max_bytes) {
    return "cannot read " + shown_path + ": larger than " + std::to_string(max_bytes) + " bytes";
}

}  // namespace

void write_new_private_file(const std::filesystem::path& path, std::string_view content) {
    UniqueHandle file = create_private_file(path);
    if (!file.is_open()) throw_system("create " + path_text(path), errno);
    if (!write_fully(file.get(), content)) {
        const int error = errno;
        file.reset();
        remove_file(path);
        throw_system("write " + path_text(path), error);
    }
}

void write_private_file_atomically(const std::filesystem::path& target, std::string_view content) {
    std::filesystem::path temp = target;
    temp.replace_filename(".tmp-" + unique_name_part() + "-" + path_text(target.filename()));
    write_new_private_file(temp, content);
    // The rename replaces the directory entry itself: a link planted at `target` is not followed.
    if (!rename_entry(temp, target)) {
        const int error = errno;
        remove_file(temp);
        throw_system("rename " + path_text(temp) + " to " + path_text(target), error);
    }
}

bool read_whole_file(NativeHandle file, std::uint64_t size, std::uint64_t max_bytes,
                     const std::filesystem::path& base, std::string_view below, std::string& out,
                     std::string& problem) {
    if (size > max_bytes) {
        problem = too_large(path_text(base, below), max_bytes);
        return false;
    }
    // One read takes a file that did not change since it was opened; a file that grew meanwhile
    // is read on, its limit checked while reading. Files that report no size (those of /proc)
    // start with a page.
    constexpr std::size_t page = 4096;
    out.resize(std::min<std::uint64_t>(size > 0 ? size + 1 : page, max_bytes + 1));
    std::size_t filled = 0;
    for (;;) {
        if (filled == out.size()) {
            if (filled > max_bytes) {
                problem = too_large(path_text(base, below), max_bytes);
                return false;
            }
            out.resize(std::min<std::size_t>(out.size() * 2, max_bytes + 1));
        }
        const long long n = read_some(file, out.data() + filled, out.size() - filled);
        if (n < 0) {
            problem = system_error_text("read " + path_text(base, below), errno);
            return false;
        }
        filled += static_cast<std::size_t>(n);
        if (n == 0 || (filled == size && size > 0)) break;
    }
    if (filled > max_bytes) {
        problem = too_large(path_text(base, below), max_bytes);
        return false;
    }
    out.resize(filled);
    return true;
}

bool read_small_file(const std::filesystem::path& path, std::uint64_t max_bytes, std::string& out,
                     std::string& problem) {
    std::uint64_t size = 0;
    const UniqueHandle file = open_regular_file(path, problem, &size);
    if (!file.is_open()) return false;
    return read_whole_file(file.get(), size, max_bytes, path, "", out, problem);
}

void keep_sorted(std::vector<std::string>& names, bool (*keep)(std::string_view name)) {
    std::erase_if(names, [keep](const std::string& name) { return !keep(name); });
    std::sort(names.begin(), names.end());
}

CopyResult copy_to_end(NativeHandle from, std::uint64_t offset, NativeHandle to) {
    CopyResult result;
    const std::unique_ptr<char[]> buffer(new char[chunk_bytes]);
    for (;;) {
        const long long n = read_at(from, buffer.get(), chunk_bytes, offset);
        if (n == 0) return result;
        if (n < 0) {
            result.ok = false;
            return result;
        }
        const std::string_view chunk(buffer.get(), static_cast<std::size_t>(n));
        if (!write_fully(to, chunk)) {
            result.ok = false;
            result.write_failed = true;
            return result;
        }
        offset += chunk.size();
        result.bytes += chunk.size();
        result.last = chunk.back();
    }
}

}  // namespace vorl
