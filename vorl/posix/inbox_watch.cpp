#include "vorl/inbox_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "vorl/path_text.h"
#include "vorl/private_files.h"
#include "vorl/process_stamp.h"
#include "vorl/tool_error.h"
#include "vorl/unique_handle.h"

namespace vorl {

// The poller makes a FIFO of its own in the perch folder before it looks at the inbox; a
// sender lists the FIFOs after its message is in the inbox and writes a byte into each. So
// either the poller's look finds the message, or the FIFO existed, open, when the sender
// listed the folder, and the byte ends the poller's wait. `stop` writes into the FIFOs of the
// tombstone; the poller then finds its FIFO gone from the perch folder.

namespace {

bool is_fifo_at(const std::filesystem::path& path, struct stat& info) {
    return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

/// The poller's FIFO: its path, both ends (the write end keeps the read end from reporting a
/// hang-up when a sender closes), and its identity.
struct InboxWatch::State {
    std::filesystem::path fifo;
    UniqueHandle reader;
    UniqueHandle writer;
    dev_t device = 0;
    ino_t inode = 0;

    ~State() {
        if (!fifo.empty()) ::unlink(fifo.c_str());
    }

    /// True while the FIFO this poller holds open is still in its perch folder. The open FIFO
    /// keeps its inode number from being reused, so a perch made anew after a stop never
    /// passes for the old one.
    bool still_in_perch() const {
        struct stat info {};
        return is_fifo_at(fifo, info) && info.st_dev == device && info.st_ino == inode;
    }
};

std::optional<InboxWatch> InboxWatch::start(const std::filesystem::path& perch_dir) {
    if (entry_kind(perch_dir / "inbox") != EntryKind::folder) return std::nullopt;
    // Owned by `watch` from here on: every early return releases what was made so far.
    InboxWatch watch(new State);
    State* const state = watch.state_;
    const std::filesystem::path fifo =
        perch_dir / (std::string(waiter_prefix) + unique_name_part());
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw_system("create " + path_text(fifo), errno);
    }
    state->fifo = fifo;
    state->reader =
        UniqueHandle(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!state->reader.is_open()) {
        // Renamed away with its perch in between: the perch was stopped.
        if (errno == ENOENT) return std::nullopt;
        throw_system("open " + path_text(fifo), errno);
    }
    state->writer =
        UniqueHandle(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!state->writer.is_open() || ::fstat(state->reader.get(), &info) != 0) {
        throw_system("open " + path_text(fifo), errno);
    }
    if (!S_ISFIFO(info.st_mode)) throw_system("open " + path_text(fifo), EEXIST);
    state->device = info.st_dev;
    state->inode = info.st_ino;
    return std::optional<InboxWatch>(std::move(watch));
}

InboxWatch::~InboxWatch() {
    delete state_;
}

WakeReason InboxWatch::wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        pollfd ready{state_->reader.get(), POLLIN, 0};
        const long long left = milliseconds_until(deadline);
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (polled < 0) {
            if (errno == EINTR) continue;
            throw_system("wait for messages", errno);
        }
        if (polled == 0) {
            if (milliseconds_until(deadline) > 0) continue;
            return WakeReason::timed_out;
        }
        // Several wake-ups count as one: the caller looks at the whole inbox.
        char bytes[64];
        while (::read(state_->reader.get(), bytes, sizeof bytes) > 0) {
        }
        return state_->still_in_perch() ? WakeReason::message_arrived : WakeReason::perch_stopped;
    }
}

void wake_waiting_pollers(const std::filesystem::path& perch_dir) {
    for (const std::string& name : waiter_names(perch_dir)) {
        const std::filesystem::path path = perch_dir / name;
        // Only a FIFO is opened: opening some other kind of file for writing could have effects
        // of its own. Without a reader the poller has ended (ENXIO), and a full FIFO already
        // holds a wake-up (EAGAIN).
        struct stat info {};
        if (!is_fifo_at(path, info)) continue;
        const UniqueHandle fifo(
            ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!fifo.is_open() || ::fstat(fifo.get(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
            continue;
        }
        [[maybe_unused]] const ssize_t written = ::write(fifo.get(), "!", 1);
    }
}

}  // namespace vorl
