// The run's side of the watchdog: what it tells the watchdog and when, and the records it tells
// it in, the same on every system. The watchdog's own process, and how the system starts it, is
// the platform family's (<family>/watchdog_process.cpp).

#include "process/watchdog.h"

#include <mutex>
#include <string>
#include <utility>

#include "process/core/watchdog_process.h"
#include "process/file_descriptor.h"

namespace process {
namespace {

constexpr int kGoodbyeWaitMs = 2000;

// Records on the pipe: one letter, the payload, a NUL (paths cannot hold one).
constexpr char kGroup = 'G';
constexpr char kGroupGone = 'g';
constexpr char kSandbox = 'S';
constexpr char kSandboxLeft = 's';
constexpr char kGoodbye = 'Q';

struct Channel {
    std::mutex lock;  // one record per write, whole, whatever its length
    FileDescriptor records;
};

Channel& channel() {
    // Never destroyed: the record pipe must not close while the run is still ending (its other
    // threads may still tell of a child or a sandbox), or the watchdog would take that for the
    // run's death.
    static Channel& c = *new Channel;
    return c;
}

void send(char kind, const std::string& payload) noexcept {
    Channel& c = channel();
    std::lock_guard guard(c.lock);
    if (!c.records.is_open()) return;
    try {
        std::string record(1, kind);
        record += payload;
        record += '\0';
        // A failed write means the watchdog is gone; there is nobody left to tell.
        if (write_all(c.records.get(), record) != 0) c.records.close();
    } catch (...) {
        // Out of memory: the run's own end still ends the group or removes the sandbox.
    }
}

}  // namespace

bool start_watchdog(const std::string& name) noexcept {
    FileDescriptor records = launch_watchdog(name);
    if (!records.is_open()) return false;
    Channel& c = channel();
    std::lock_guard guard(c.lock);
    c.records = std::move(records);
    return true;
}

void watch_group(ProcessId group) noexcept {
    send(kGroup, std::to_string(group));
}

void unwatch_group(ProcessId group) noexcept {
    send(kGroupGone, std::to_string(group));
}

void watch_sandbox(const std::string& path) noexcept {
    send(kSandbox, path);
}

void unwatch_sandbox(const std::string& path) noexcept {
    send(kSandboxLeft, path);
}

void dismiss_watchdog() noexcept {
    send(kGoodbye, "");
    Channel& c = channel();
    std::lock_guard guard(c.lock);
    c.records.close();
    // Waits for the watchdog's end, so that a run that has ended leaves no process of its own;
    // bounded, since a watchdog that hangs must not hang the run.
    await_watchdog_end(kGoodbyeWaitMs);
}

void take_records(std::string& pending, WatchedRun& run) {
    std::size_t end = 0;
    while (!run.goodbye && (end = pending.find('\0')) != std::string::npos) {
        const char kind = pending[0];
        std::string payload = pending.substr(1, end - 1);
        pending.erase(0, end + 1);
        switch (kind) {
            case kGroup:
                run.groups.insert(std::stoi(payload));
                break;
            case kGroupGone:
                run.groups.erase(std::stoi(payload));
                break;
            case kSandbox:
                run.sandboxes.insert(std::move(payload));
                break;
            case kSandboxLeft:
                run.sandboxes.erase(payload);
                break;
            case kGoodbye:
                run.goodbye = true;
                break;
            default:
                break;
        }
    }
}

}  // namespace process
