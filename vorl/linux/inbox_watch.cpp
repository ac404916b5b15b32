/*
 * Sleeps in poll on one inotify descriptor that carries two watches, one on the perch folder and
 * one on its inbox. start() sets up both, and wait() reads events in batches and turns them into a
 * WakeReason. What happens after start() and before wait() stays queued in the descriptor, so the
 * next wait() sees it at once. Senders therefore have nothing to do here.
 */
#include "vorl/inbox_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "vorl/inbox.h"
#include "vorl/message.h"
#include "vorl/path_text.h"
#include "vorl/tool_error.h"
#include "vorl/unique_handle.h"

namespace vorl {

namespace {

// IN_IGNORED is not requested below: the kernel sends it unasked when a watch ends, for example
// because its folder was deleted.
constexpr std::uint32_t gone_events = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

}  // namespace

/// The inotify descriptor with its two watches.
struct InboxWatch::State {
    UniqueHandle fd;
    int perch_watch = -1;
    int inbox_watch = -1;
    std::filesystem::path perch_dir;

    // pending_names() first puts back the claims of ended processes, so those messages count here
    // too.
    bool inbox_holds_normal_message() const {
        for (const std::string& name : Inbox(perch_dir).pending_names()) {
            if (!is_deferred_file_name(name)) return true;
        }
        return false;
    }
};

std::optional<InboxWatch> InboxWatch::start(const std::filesystem::path& perch_dir) {
    // Owned by `watch` from here on: every early return releases what was made so far.
    InboxWatch watch(new State);
    State* const state = watch.state_;
    // Non-blocking, so that a read that finds nothing queued fails with EAGAIN and wait() returns
    // to poll, where the deadline is kept.
    state->fd = UniqueHandle(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!state->fd.is_open()) {
        throw ToolError{ExitCode::failure, system_error_text("start an inotify watch", errno)};
    }
    state->perch_dir = perch_dir;
    const std::filesystem::path inbox_dir = perch_dir / "inbox";
    // The perch folder is watched for itself only: `stop` renames it away in one step.
    state->perch_watch = ::inotify_add_watch(state->fd.get(), perch_dir.c_str(),
                                             IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (state->perch_watch < 0 && errno == ENOENT) return std::nullopt;
    // When the perch watch failed, the second call is skipped so that errno still holds the first
    // failure for the checks below.
    state->inbox_watch =
        state->perch_watch < 0
            ? -1
            : ::inotify_add_watch(state->fd.get(), inbox_dir.c_str(),
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (state->inbox_watch < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw ToolError{ExitCode::failure,
                        system_error_text("watch " + path_text(inbox_dir), errno)};
    }
    return std::optional<InboxWatch>(std::move(watch));
}

// state_ is null once moved from, and deleting null does nothing.
InboxWatch::~InboxWatch() {
    delete state_;
}

WakeReason InboxWatch::wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        pollfd ready{state_->fd.get(), POLLIN, 0};
        const long long left = milliseconds_until(deadline);
        // Without a deadline the timeout is -1, which poll takes as no limit. A wait longer than
        // INT_MAX milliseconds, about 24.8 days, is slept in pieces: poll returns 0, time is still
        // left, and the loop goes round again.
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (polled < 0) {
            if (errno == EINTR) continue;
            throw ToolError{ExitCode::failure, system_error_text("wait for messages", errno)};
        }
        if (polled == 0) {
            if (milliseconds_until(deadline) > 0) continue;
            return WakeReason::timed_out;
        }
        const ssize_t length = ::read(state_->fd.get(), buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw ToolError{ExitCode::failure, system_error_text("read inotify events", errno)};
        }
        bool arrived = false;
        // Events vary in length: a fixed header, then event.len bytes holding the NUL-padded name.
        // With a 16-byte header and len 32, the next event starts 48 bytes further on.
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof(inotify_event);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                // Events were lost: the inbox itself says whether a wake-up is due.
                arrived = arrived || state_->inbox_holds_normal_message();
            } else if ((event.wd == state_->perch_watch || event.wd == state_->inbox_watch) &&
                       (event.mask & gone_events)) {
                // Wins over a message seen earlier in the same batch, because the perch it entered
                // is gone.
                return WakeReason::perch_stopped;
            } else if (event.wd == state_->inbox_watch && (event.mask & IN_MOVED_TO) &&
                       event.len > 0 && is_message_file_name(name) &&
                       !is_deferred_file_name(name)) {
                // No return yet: a later event in this batch may still say that the perch was
                // stopped.
                arrived = true;
            }
        }
        if (arrived) return WakeReason::message_arrived;
    }
}

void wake_waiting_pollers(const std::filesystem::path&) {
    // The inotify watches of waiting pollers see the message renamed in, or the perch renamed
    // away, by themselves.
}

}  // namespace vorl
