#include "vorl/unique_handle.h"

#include <unistd.h>

#include <cerrno>

namespace vorl {

void UniqueHandle::reset() noexcept {
    if (handle_ != no_handle) {
        // close() is not retried on EINTR: the descriptor may already be released, and another
        // thread could have been given its number.
        ::close(handle_);
        handle_ = no_handle;
    }
}

NativeHandle standard_input() {
    return STDIN_FILENO;
}

NativeHandle standard_output() {
    return STDOUT_FILENO;
}

NativeHandle standard_error() {
    return STDERR_FILENO;
}

long long read_some(NativeHandle handle, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(handle, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

long long read_at(NativeHandle handle, char* buffer, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t n = ::pread(handle, buffer, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool write_fully(NativeHandle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(handle, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace vorl
