#include "vorl/body_spool.h"

#include <cerrno>
#include <memory>

#include "vorl/private_files.h"
#include "vorl/tool_error.h"
#include "vorl/unique_handle.h"

namespace vorl {

namespace {

/// Bodies up to this size are kept in memory; larger ones go to a temporary file.
constexpr std::size_t memory_limit = std::size_t{1024} * 1024;

[[noreturn]] void throw_spill_error(int code) {
    throw ToolError{ExitCode::failure, system_error_text("store the message body", code)};
}

}  // namespace

BodySpool BodySpool::from_stdin() {
    BodySpool spool;
    const std::unique_ptr<char[]> buffer(new char[chunk_bytes]);
    for (;;) {
        const long long n = read_some(standard_input(), buffer.get(), chunk_bytes);
        if (n == 0) return spool;
        if (n < 0) {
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

BodySpool BodySpool::from_text(std::string text) {
    BodySpool spool;
    spool.size_ = text.size();
    spool.memory_ = std::move(text);
    return spool;
}

bool BodySpool::copy_to(NativeHandle file) const {
    if (!file_.is_open()) return write_fully(file, memory_);
    const CopyResult copied = copy_to_end(file_.get(), 0, file);
    if (copied.ok && copied.bytes != size_) {
        errno = EIO;  // the spill file lost bytes: never store a shortened body
        return false;
    }
    return copied.ok;
}

}  // namespace vorl
