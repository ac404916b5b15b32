#include "runner/report/fd_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runner {

int write_all(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;  // a signal handler ran before anything was written
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void FdSink::write(std::string_view text) {
    if (error_ == 0) error_ = write_all(fd_, text);
}

std::string os_error_text(std::string_view action, int code) {
    std::string text = "cannot ";
    text.append(action);
    text += ": ";
    text += std::strerror(code);
    text += " (os error " + std::to_string(code) + ')';
    return text;
}

}  // namespace runner
