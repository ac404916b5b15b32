#include "vorl/inbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "vorl/message.h"
#include "vorl/private_files.h"
#include "vorl/process_stamp.h"
#include "vorl/tool_error.h"

namespace vorl {

namespace {

constexpr std::string_view claimed_prefix = ".claimed-";
constexpr std::string_view incoming_prefix = ".incoming-";
/// Temporary files of write_private_file_atomically (info.json, ready).
constexpr std::string_view temp_prefix = ".tmp-";

bool is_owned_entry(std::string_view name) {
    return name.starts_with(claimed_prefix) || name.starts_with(incoming_prefix) ||
           name.starts_with(temp_prefix);
}

}  // namespace

ClaimedMessage::ClaimedMessage(StoredMessage message, std::filesystem::path claimed_path,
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

bool Inbox::store(const std::string& from, const BodySpool& body, bool deferred) const {
    recover_from_dead_processes();
    const std::string name = new_message_file_name(deferred);
    // The temporary file sits outside inbox/ so that a watcher only ever sees complete messages;
    // its name says who writes it, so it is swept should the writer die.
    const std::filesystem::path temp =
        perch_dir_ / (std::string(incoming_prefix) + unique_name_part() + "-" + name);
    {
        const UniqueFd fd(
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.is_open()) {
            if (errno == ENOENT) return false;
            throw ToolError{ExitCode::failure, system_error_text("create " + temp.string(), errno)};
        }
        if (!write_fully(fd.get(), sender_line(from)) || !body.copy_to(fd.get())) {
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

void Inbox::recover_from_dead_processes() const {
    for (const std::string& name : sorted_entry_names(perch_dir_, is_owned_entry)) {
        std::string_view rest = name;
        rest.remove_prefix(rest.find('-') + 1);
        std::string_view payload;
        const std::optional<ProcessStamp> owner = parse_unique_name_part(rest, payload);
        if (!owner || is_running(*owner)) continue;
        const std::filesystem::path path = perch_dir_ / name;
        if (name.starts_with(claimed_prefix) && is_message_file_name(payload)) {
            // Of several consumers recovering the same claim, one rename wins; the others
            // find it gone.
            ::rename(path.c_str(), (inbox_dir_ / payload).c_str());
        } else if (!name.starts_with(claimed_prefix)) {
            ::unlink(path.c_str());
        }
    }
}

std::vector<std::string> Inbox::pending_names() const {
    recover_from_dead_processes();
    return sorted_entry_names(inbox_dir_, is_message_file_name);
}

TakeOutcome Inbox::take(const std::string& name) const {
    const std::filesystem::path path = inbox_dir_ / name;
    // Opened before the claim: a message this process cannot read or decode is never moved
    // out of the inbox. Files enter the inbox whole, so what is read is the final content.
    std::string problem;
    std::optional<StoredMessage> message = StoredMessage::open(path, problem);
    if (!message) {
        if (problem.empty()) return {TakeOutcome::Kind::gone, std::nullopt, {}};
        return {TakeOutcome::Kind::unreadable, std::nullopt, problem};
    }
    const std::filesystem::path claimed =
        perch_dir_ / (std::string(claimed_prefix) + unique_name_part() + "-" + name);
    if (::rename(path.c_str(), claimed.c_str()) != 0) {
        if (errno == ENOENT) return {TakeOutcome::Kind::gone, std::nullopt, {}};
        return {TakeOutcome::Kind::unreadable, std::nullopt,
                system_error_text("claim " + path.string(), errno)};
    }
    return {TakeOutcome::Kind::taken, ClaimedMessage(std::move(*message), claimed, path), {}};
}

std::optional<StoredMessage> Inbox::peek(const std::string& name, std::string& problem) const {
    return StoredMessage::open(inbox_dir_ / name, problem);
}

}  // namespace vorl
