#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorl {

/// Why a wait on an inbox ended.
enum class WakeReason { message_arrived, perch_stopped, timed_out };

/// The start of the names of the entries a waiting poller makes in its perch folder to be woken
/// where the system has no folder watch (portable POSIX: a FIFO; Windows: a marker naming an
/// event). They carry the poller's unique_name_part, so an ended poller's are swept with its
/// other leftovers.
inline constexpr std::string_view waiter_prefix = ".wake-";

/// A poller's watch on a perch, made before the first look at the inbox, so that a message
/// arriving between that look and the wait still ends the wait. No polling loop: the process
/// sleeps until it is woken. Linux: an inotify watch on the perch folder and its inbox.
/// Portable POSIX: a FIFO of its own in the perch folder, written to by senders. Windows: an
/// event of its own, named by a marker file in the perch folder, set by senders.
class InboxWatch {
  public:
    /// Starts watching; nothing when the perch folder or inbox does not exist (any more).
    /// Other failures throw a ToolError.
    static std::optional<InboxWatch> start(const std::filesystem::path& perch_dir);

    InboxWatch(InboxWatch&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    InboxWatch& operator=(InboxWatch&&) = delete;
    InboxWatch(const InboxWatch&) = delete;
    InboxWatch& operator=(const InboxWatch&) = delete;
    /// Stops watching and removes what the watch made.
    ~InboxWatch();

    /// Blocks until a message that is not deferred enters the inbox, the perch is removed or
    /// renamed, or `deadline` passes (none: no limit). A wake-up for a message that another
    /// consumer took first is still message_arrived: the caller looks and waits again.
    WakeReason wait(std::optional<std::chrono::steady_clock::time_point> deadline);

    /// What the platform's watch holds; defined by each platform's file.
    struct State;

  private:
    explicit InboxWatch(State* state) : state_(state) {}

    // Owned, deleted by the destructor. Not a std::unique_ptr: the portable POSIX file that
    // defines State is compiled for strict POSIX, where libstdc++'s <memory> does not build.
    State* state_;
};

/// Wakes the pollers waiting on the perch in `perch_dir`: called after a message that is not
/// deferred entered its inbox, and by `stop` on the tombstone of a perch it renamed away, so
/// its pollers learn that their perch is gone. Does nothing where the folder watch sees both
/// by itself (Linux). Never fails: a poller that cannot be woken has ended.
void wake_waiting_pollers(const std::filesystem::path& perch_dir);

/// The names of the waiting pollers' entries in `perch_dir` (those starting with
/// waiter_prefix); none when the folder cannot be read.
std::vector<std::string> waiter_names(const std::filesystem::path& perch_dir);

/// Milliseconds from now until `deadline`, rounded up; -1 for no deadline, 0 once it passed.
long long milliseconds_until(std::optional<std::chrono::steady_clock::time_point> deadline);

}  // namespace vorl
