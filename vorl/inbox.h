#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vorl/body_spool.h"
#include "vorl/private_files.h"
#include "vorl/stored_message.h"

namespace vorl {

/// A message taken out of the inbox by this process alone. Unless consume() is called, it is
/// put back into the inbox when released. Should this process die holding it, the claim's name
/// still says whose it was, and the next consumer puts it back (Inbox::pending_names).
class ClaimedMessage {
  public:
    ClaimedMessage(StoredMessage message, std::filesystem::path claimed_path,
                   std::filesystem::path inbox_path);
    ClaimedMessage(ClaimedMessage&& other) noexcept;
    ClaimedMessage& operator=(ClaimedMessage&&) = delete;
    ClaimedMessage(const ClaimedMessage&) = delete;
    ClaimedMessage& operator=(const ClaimedMessage&) = delete;
    ~ClaimedMessage();

    /// The message, opened before the claim.
    const StoredMessage& message() const { return message_; }
    /// Deletes the message for good.
    void consume();

  private:
    StoredMessage message_;
    std::filesystem::path claimed_path_;  ///< empty once consumed or moved from
    std::filesystem::path inbox_path_;
};

/// What happened when this process tried to take one message.
struct TakeOutcome {
    /// unclaimed: readable, but the claim's rename failed (on Windows also after another
    /// program kept the file open for as long as a rename waits).
    enum class Kind { taken, gone, unreadable, unclaimed };
    Kind kind;
    std::optional<ClaimedMessage> claimed;  ///< set for taken
    std::string problem;  ///< set for unreadable and unclaimed; the file stays in the inbox
};

/// The pending messages of one perch. Every message enters by a rename from the perch folder
/// and leaves by a rename out of the inbox, so readers never see a partial message and of
/// several processes taking the same message exactly one succeeds. Delivery is at least once:
/// a message claimed by a process that died before consuming it is put back.
class Inbox {
  public:
    /// The call that files a written message into the inbox (rename_entry's contract).
    using Filing = std::function<bool(const std::filesystem::path&, const std::filesystem::path&)>;

    /// The inbox of the perch in `perch_dir`; nothing is touched until a call. `file_message`
    /// is rename_entry but in tests, which use it to stop the perch just before a message is
    /// filed, as a concurrent stop can.
    explicit Inbox(std::filesystem::path perch_dir, Filing file_message = rename_entry);

    /// Stores a message from `from` with `body`; false when the perch does not exist (then
    /// nothing is left behind). Other failures throw a ToolError.
    bool store(const std::string& from, const BodySpool& body, bool deferred) const;

    /// Names of the pending messages, oldest first. Claims of processes that have ended are
    /// put back first, and files that dead writers left half-written are removed.
    std::vector<std::string> pending_names() const;

    /// Claims one message for this process.
    TakeOutcome take(const std::string& name) const;

    /// Opens one message without taking it; nothing when it cannot, with `problem` set unless
    /// the message was simply gone.
    std::optional<StoredMessage> peek(const std::string& name, std::string& problem) const;

  private:
    void recover_from_dead_processes() const;

    std::filesystem::path perch_dir_;
    std::filesystem::path inbox_dir_;
    Filing file_message_;
};

}  // namespace vorl
