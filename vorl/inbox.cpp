#include "vorl/inbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "vorl/private_files.h"
#include "vorl/tool_error.h"
#include "vorl/unique_fd.h"

namespace vorl {

ClaimedMessage::ClaimedMessage(Message message, std::filesystem::path claimed_path,
                               std::filesystem::path inbox_path)
    : message_(std::move(message)),
      claimed_path_(std::move(claimed_path)),
      inbox_path_(std::move(inbox_path)) {}

ClaimedMessage::ClaimedMessage(ClaimedMessage&& other) noexcept
    : message_(std::move(other.message_)),
      claimed_path_(std::exchange(other.claimed_path_, {})),
      inbox_path_(std::move(other.inbox_path_)) {}

ClaimedMessage::~ClaimedMessage() {
    // Failing to put it back (the perch was stopped meanwhile) leaves nothing to recover.
    if (!claimed_path_.empty()) ::rename(claimed_path_.c_str(), inbox_path_.c_str());
}

void ClaimedMessage::consume() {
    ::unlink(claimed_path_.c_str());
    claimed_path_.clear();
}

Inbox::Inbox(std::filesystem::path perch_dir)
    : perch_dir_(std::move(perch_dir)), inbox_dir_(perch_dir_ / "inbox") {}

bool Inbox::store(const Message& message) const {
    const std::string name = new_message_file_name(message.deferred);
    // The temporary file sits outside inbox/ so that a watcher only ever sees complete messages.
    const std::filesystem::path temp = perch_dir_ / (".incoming-" + name);
    {
        const UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.is_open()) {
            if (errno == ENOENT) return false;
            throw ToolError{ExitCode::failure, system_error_text("create " + temp.string(), errno)};
        }
        if (!write_fully(fd.get(), encode_message_file(message))) {
            const int error = errno;
            ::unlink(temp.c_str());
            throw ToolError{ExitCode::failure, system_error_text("write " + temp.string(), error)};
        }
    }
    if (::rename(temp.c_str(), (inbox_dir_ / name).c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        if (error == ENOENT) return false;
        throw ToolError{ExitCode::failure, system_error_text("store message " + name, error)};
    }
    return true;
}

std::vector<std::string> Inbox::pending_names() const {
    return sorted_entry_names(inbox_dir_, is_message_file_name);
}

TakeOutcome Inbox::take(const std::string& name) const {
    const std::filesystem::path path = inbox_dir_ / name;
    // Read before the claim: a message this process cannot read or decode is never moved out
    // of the inbox. Files enter the inbox whole, so what is read here is the final content.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string content;
    if (!fd.is_open() || !read_to_end(fd.get(), content)) {
        if (errno == ENOENT) return {TakeOutcome::Kind::gone, std::nullopt, {}};
        return {TakeOutcome::Kind::unreadable, std::nullopt,
                system_error_text("read " + path.string(), errno)};
    }
    std::optional<Message> message = decode_message_file(content, name);
    if (!message) {
        return {TakeOutcome::Kind::unreadable, std::nullopt, path.string() + ": no sender line"};
    }
    const std::filesystem::path claimed =
        perch_dir_ / (".claimed-" + process_unique_suffix() + "-" + name);
    if (::rename(path.c_str(), claimed.c_str()) != 0) {
        if (errno == ENOENT) return {TakeOutcome::Kind::gone, std::nullopt, {}};
        return {TakeOutcome::Kind::unreadable, std::nullopt,
                system_error_text("claim " + path.string(), errno)};
    }
    return {TakeOutcome::Kind::taken, ClaimedMessage(std::move(*message), claimed, path), {}};
}

std::optional<Message> Inbox::peek(const std::string& name, std::string& problem) const {
    const std::filesystem::path path = inbox_dir_ / name;
    std::string content;
    if (!read_whole_file(path, content)) {
        // A message taken by someone else meanwhile is no problem to report.
        if (errno != ENOENT) problem = system_error_text("read " + path.string(), errno);
        return std::nullopt;
    }
    std::optional<Message> message = decode_message_file(content, name);
    if (!message) problem = path.string() + ": no sender line";
    return message;
}

}  // namespace vorl
