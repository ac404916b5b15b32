#include "vorl/stored_message.h"

#include <cerrno>

#include "vorl/console.h"
#include "vorl/message.h"
#include "vorl/path_text.h"
#include "vorl/private_files.h"
#include "vorl/tool_error.h"

namespace vorl {

StoredMessage::StoredMessage(UniqueHandle file, std::string from, std::uint64_t body_offset,
                             std::filesystem::path path)
    : file_(std::move(file)),
      from_(std::move(from)),
      body_offset_(body_offset),
      path_(std::move(path)) {}

std::optional<StoredMessage> StoredMessage::open(const std::filesystem::path& path,
                                                 std::string& problem) {
    UniqueHandle file = open_regular_file(path, problem);
    if (!file.is_open()) return std::nullopt;
    std::string head(max_sender_line_bytes, '\0');
    std::size_t filled = 0;
    while (filled < head.size()) {
        const long long n = read_at(file.get(), head.data() + filled, head.size() - filled, filled);
        if (n == 0) break;
        if (n < 0) {
            problem = system_error_text("read " + path_text(path), errno);
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(n);
    }
    head.resize(filled);
    std::optional<SenderLine> line = decode_sender_line(head);
    if (!line) {
        problem = path_text(path) + ": no sender line";
        return std::nullopt;
    }
    return StoredMessage(std::move(file), std::move(line->from), line->body_offset, path);
}

void StoredMessage::print_for_poll() const {
    print(poll_header(from_));
    const CopyResult copied = copy_to_end(file_.get(), body_offset_, standard_output());
    if (!copied.ok) {
        const std::string action =
            copied.write_failed ? "write standard output" : "read " + path_text(path_);
        throw ToolError{ExitCode::failure, system_error_text(action, errno)};
    }
    if (copied.bytes == 0 || copied.last != '\n') print("\n");
}

}  // namespace vorl
