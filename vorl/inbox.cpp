#include "vorl/inbox.h"

#include <cerrno>
#include <utility>

#include "vorl/inbox_watch.h"
#include "vorl/message.h"
#include "vorl/path_text.h"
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
           name.starts_with(temp_prefix) || name.starts_with(waiter_prefix);
}

/// Puts the claimed message at `claimed` back as `inbox_path`, waking waiting pollers as its
/// arrival would have.
void put_back(const std::filesystem::path& claimed, const std::filesystem::path& inbox_path) {
    // Failing (the perch was stopped meanwhile, or another process put it back first) leaves
    // nothing to recover.
    if (rename_entry(claimed, inbox_path) &&
        !is_deferred_file_name(path_text(inbox_path.filename()))) {
        wake_waiting_pollers(inbox_path.parent_path().parent_path());
    }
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
    if (!claimed_path_.empty()) put_back(claimed_path_, inbox_path_);
}

void ClaimedMessage::consume() {
    remove_file(claimed_path_);
    claimed_path_.clear();
}

Inbox::Inbox(std::filesystem::path perch_dir, Filing file_message)
    : perch_dir_(std::move(perch_dir)),
      inbox_dir_(perch_dir_ / "inbox"),
      file_message_(std::move(file_message)) {}

bool Inbox::store(const std::string& from, const BodySpool& body, bool deferred) const {
    recover_from_dead_processes();
    const std::string name = new_message_file_name(deferred);
    // The temporary file sits outside inbox/ so that a watcher only ever sees complete messages;
    // its name says who writes it, so it is swept should the writer die.
    const std::filesystem::path temp =
        perch_dir_ / (std::string(incoming_prefix) + unique_name_part() + "-" + name);
    {
        UniqueHandle file = create_private_file(temp);
        if (!file.is_open()) {
            if (errno == ENOENT) return false;
            throw ToolError{ExitCode::failure,
                            system_error_text("create " + path_text(temp), errno)};
        }
        if (!write_fully(file.get(), sender_line(from)) || !body.copy_to(file.get())) {
            const int error = errno;
            file.reset();
            remove_file(temp);
            throw ToolError{ExitCode::failure,
                            system_error_text("write " + path_text(temp), error)};
        }
    }
    if (!file_message_(temp, inbox_dir_ / name)) {
        const int error = errno;
        remove_file(temp);
        if (error == ENOENT) return false;
        throw ToolError{ExitCode::failure, system_error_text("store message " + name, error)};
    }
    if (!deferred) wake_waiting_pollers(perch_dir_);
    return true;
}

void Inbox::recover_from_dead_processes() const {
    for (const std::string& name : sorted_entry_names(perch_dir_, is_owned_entry)) {
        std::string_view rest = name;
        rest.remove_prefix(rest.find('-') + 1);
        std::string_view payload;
        const std::optional<ProcessStamp> owner = parse_unique_name_part(rest, payload);
        if (!owner) continue;
        const std::filesystem::path path = perch_dir_ / name;
        if (name.starts_with(claimed_prefix)) {
            // Of several consumers recovering the same claim, one rename wins; the others
            // find it gone.
            if (is_message_file_name(payload) && claim_is_abandoned(path, *owner)) {
                put_back(path, inbox_dir_ / payload);
            }
        } else if (!is_running(*owner)) {
            remove_file(path);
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
    // Held before the rename, so that no one ever sees this claim without its owner's mark.
    hold_claim(message->file());
    if (!rename_entry(path, claimed)) {
        if (errno == ENOENT) return {TakeOutcome::Kind::gone, std::nullopt, {}};
        return {TakeOutcome::Kind::unclaimed, std::nullopt,
                system_error_text("claim " + path_text(path), errno)};
    }
    return {TakeOutcome::Kind::taken, ClaimedMessage(std::move(*message), claimed, path), {}};
}

std::optional<StoredMessage> Inbox::peek(const std::string& name, std::string& problem) const {
    return StoredMessage::open(inbox_dir_ / name, problem);
}

}  // namespace vorl
