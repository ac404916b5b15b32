// The run's side of the watchdog: what it tells the watchdog and when. The watchdog's own
// process, and why it is one, is in watchdog_process.cpp.

#include "process/watchdog.h"

#include <mutex>
#include <string>

#include "process/core/watchdog_process.h"
#include "process/file_descriptor.h"

namespace process {
namespace {

constexpr int kGoodbyeWaitMs = 2000;

struct Channel {
    std::mutex lock;  // one record per write, whole, whatever its length
    FileDescriptor records;
    FileDescriptor gone;  // reads end of file once the watchdog has ended
};

Channel& channel() {
    static Channel c;
    return c;
}

void send(char kind, const std::string& payload) noexcept {
    Channel& c = channel();
    std::lock_guard guard(c.lock);
    if (!c.records.is_open()) return;
    std::string record(1, kind);
    record += payload;
    record += '\0';
    // A failed write means the watchdog is gone; there is nobody left to tell.
    if (write_all(c.records.get(), record) != 0) c.records.close();
}

}  // namespace

bool start_watchdog(const std::string& name) noexcept {
    int records = -1;
    int gone = -1;
    if (!launch_watchdog(name, records, gone)) return false;
    Channel& c = channel();
    std::lock_guard guard(c.lock);
    c.records = FileDescriptor(records);
    c.gone = FileDescriptor(gone);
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
    if (!c.gone.is_open()) return;
    // Waits for the watchdog's end, so that a run that has ended leaves no process of its own;
    // bounded, since a watchdog that hangs must not hang the run.
    await_watchdog_end(c.gone.get(), kGoodbyeWaitMs);
    c.gone.close();
}

}  // namespace process
