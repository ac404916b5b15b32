#include "vorl/body_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "vorl/private_files.h"
#include "vorl/tool_error.h"

namespace vorl {

namespace {

/// Bodies up to this size are kept in memory; larger ones go to a temporary file.
constexpr std::size_t memory_limit = 1024 * 1024;
constexpr std::size_t chunk_bytes = 64 * 1024;

std::filesystem::path temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

/// A file without a name, gone with its last descriptor, so no crash can leave it behind.
UniqueFd unnamed_temp_file() {
    const std::filesystem::path dir = temp_folder();
    UniqueFd fd(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.is_open()) return fd;
    // File systems without O_TMPFILE: a named file, unlinked at once.
    std::string name = (dir / "vorl-body-XXXXXX").string();
    fd = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.is_open()) {
        throw ToolError{ExitCode::failure,
                        system_error_text("create a temporary file in " + dir.string(), errno)};
    }
    ::unlink(name.c_str());
    return fd;
}

[[noreturn]] void throw_spill_error(int code) {
    throw ToolError{ExitCode::failure, system_error_text("store the message body", code)};
}

}  // namespace

BodySpool BodySpool::from_stdin() {
    BodySpool spool;
    std::unique_ptr<char[]> buffer(new char[chunk_bytes]);
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.get(), chunk_bytes);
        if (n == 0) return spool;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ToolError{ExitCode::failure, system_error_text("read standard input", errno)};
        }
        const std::string_view chunk(buffer.get(), static_cast<std::size_t>(n));
        spool.size_ += chunk.size();
        if (!spool.file_.is_open() && spool.memory_.size() + chunk.size() <= memory_limit) {
            spool.memory_.append(chunk);
            continue;
        }
        if (!spool.file_.is_open()) {
            spool.file_ = unnamed_temp_file();
            if (!write_fully(spool.file_.get(), spool.memory_)) throw_spill_error(errno);
            std::string().swap(spool.memory_);
        }
        if (!write_fully(spool.file_.get(), chunk)) throw_spill_error(errno);
    }
}

bool BodySpool::copy_to(int fd) const {
    if (!file_.is_open()) return write_fully(fd, memory_);
    const CopyResult copied = copy_to_end(file_.get(), 0, fd);
    if (copied.ok && copied.bytes != size_) {
        errno = EIO;  // the spill file lost bytes: never store a shortened body
        return false;
    }
    return copied.ok;
}

}  // namespace vorl
