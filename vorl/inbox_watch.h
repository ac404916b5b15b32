#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "vorl/unique_fd.h"

namespace vorl {

/// Why a wait on an inbox ended.
enum class WakeReason { message_arrived, perch_stopped, timed_out };

/// An inotify watch on a perch folder and its inbox. Created before the first look at the
/// inbox, so that a message arriving between that look and the wait still ends the wait.
class InboxWatch {
  public:
    /// Starts watching; nothing when the perch folder or inbox does not exist (any more).
    /// Other failures throw a ToolError.
    static std::optional<InboxWatch> start(const std::filesystem::path& perch_dir);

    /// Blocks until a message that is not deferred enters the inbox, the perch is removed or
    /// renamed, or `deadline` passes (none: no limit).
    WakeReason wait(std::optional<std::chrono::steady_clock::time_point> deadline);

  private:
    InboxWatch(UniqueFd fd, int perch_watch, int inbox_watch, std::filesystem::path inbox_dir);
    bool inbox_holds_normal_message() const;

    UniqueFd fd_;
    int perch_watch_;
    int inbox_watch_;
    std::filesystem::path inbox_dir_;
};

}  // namespace vorl
