#include "vorl/inbox_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vorl/inbox.h"
#include "vorl/message.h"
#include "vorl/tool_error.h"

namespace vorl {

namespace {

constexpr std::uint32_t gone_events = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

int milliseconds_until(std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!deadline) return -1;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

std::optional<InboxWatch> InboxWatch::start(const std::filesystem::path& perch_dir) {
    UniqueFd fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!fd.is_open()) {
        throw ToolError{ExitCode::failure, system_error_text("start an inotify watch", errno)};
    }
    const std::filesystem::path inbox_dir = perch_dir / "inbox";
    // The perch folder is watched for itself only: `stop` renames it away in one step.
    const int perch_watch = ::inotify_add_watch(fd.get(), perch_dir.c_str(),
                                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (perch_watch < 0 && errno == ENOENT) return std::nullopt;
    const int inbox_watch =
        perch_watch < 0
            ? -1
            : ::inotify_add_watch(fd.get(), inbox_dir.c_str(),
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (inbox_watch < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw ToolError{ExitCode::failure, system_error_text("watch " + inbox_dir.string(), errno)};
    }
    return InboxWatch(std::move(fd), perch_watch, inbox_watch, inbox_dir);
}

InboxWatch::InboxWatch(UniqueFd fd, int perch_watch, int inbox_watch,
                       std::filesystem::path inbox_dir)
    : fd_(std::move(fd)),
      perch_watch_(perch_watch),
      inbox_watch_(inbox_watch),
      inbox_dir_(std::move(inbox_dir)) {}

bool InboxWatch::inbox_holds_normal_message() const {
    const Inbox inbox(inbox_dir_.parent_path());
    for (const std::string& name : inbox.pending_names()) {
        if (!is_deferred_file_name(name)) return true;
    }
    return false;
}

WakeReason InboxWatch::wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        pollfd ready{fd_.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, milliseconds_until(deadline));
        if (polled < 0) {
            if (errno == EINTR) continue;
            throw ToolError{ExitCode::failure, system_error_text("wait for messages", errno)};
        }
        if (polled == 0) return WakeReason::timed_out;
        const ssize_t length = ::read(fd_.get(), buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw ToolError{ExitCode::failure, system_error_text("read inotify events", errno)};
        }
        bool arrived = false;
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof(inotify_event);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                // Events were lost: the inbox itself says whether a wake-up is due.
                arrived = arrived || inbox_holds_normal_message();
            } else if ((event.wd == perch_watch_ || event.wd == inbox_watch_) &&
                       (event.mask & gone_events)) {
                return WakeReason::perch_stopped;
            } else if (event.wd == inbox_watch_ && (event.mask & IN_MOVED_TO) && event.len > 0 &&
                       is_message_file_name(name) && !is_deferred_file_name(name)) {
                arrived = true;
            }
        }
        if (arrived) return WakeReason::message_arrived;
    }
}

}  // namespace vorl
