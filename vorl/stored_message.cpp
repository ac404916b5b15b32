#include "vorl/stored_message.h"

#include <unistd.h>

#include <cerrno>

#include "vorl/console.h"
#include "vorl/message.h"
#include "vorl/private_files.h"
#include "vorl/tool_error.h"

namespace vorl {

StoredMessage::StoredMessage(UniqueFd fd, std::string from, std::uint64_t body_offset,
                             std::filesystem::path path)
    : fd_(std::move(fd)),
      from_(std::move(from)),
      body_offset_(body_offset),
      path_(std::move(path)) {}

std::optional<StoredMessage> StoredMessage::open(const std::filesystem::path& path,
                                                 std::string& problem) {
    UniqueFd fd = open_regular_file(path, problem);
    if (!fd.is_open()) return std::nullopt;
    std::string head(max_sender_line_bytes, '\0');
    std::size_t filled = 0;
    while (filled < head.size()) {
        const ssize_t n = ::pread(fd.get(), head.data() + filled, head.size() - filled,
                                  static_cast<off_t>(filled));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            problem = system_error_text("read " + path.string(), errno);
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(n);
    }
    head.resize(filled);
    std::optional<SenderLine> line = decode_sender_line(head);
    if (!line) {
        problem = path.string() + ": no sender line";
        return std::nullopt;
    }
    return StoredMessage(std::move(fd), std::move(line->from), line->body_offset, path);
}

void StoredMessage::print_for_poll() const {
    print(poll_header(from_));
    const CopyResult copied = copy_to_end(fd_.get(), body_offset_, STDOUT_FILENO);
    if (!copied.ok) {
        const std::string action =
            copied.write_failed ? "write standard output" : "read " + path_.string();
        throw ToolError{ExitCode::failure, system_error_text(action, errno)};
    }
    if (copied.bytes == 0 || copied.last != '\n') print("\n");
}

}  // namespace vorl
