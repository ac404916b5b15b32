// The Win32 calls that wait for and end the run's children. Each child runs in a job object of
// its own, which holds everything the child starts: ending the job is what ending a process
// group is on POSIX. The handles live in a table here from the child's start until its reap,
// and a little longer while what a kill ended in its job is still going.

#include "process/core/child_calls.h"

#include <map>
#include <memory>
#include <mutex>

#include "process/exit_status.h"
#include "process/win32/handles.h"

namespace process {
namespace {

/// The exit code of a child that was killed: what a POSIX shell shows for a process ended by
/// SIGKILL (128 + 9), so a killed child reads alike in reports of both kinds of system.
constexpr UINT kKilledExitCode = 137;

struct ChildHandles {
    OwnedHandle process;
    OwnedHandle job;
};

struct Table {
    std::mutex lock;
    std::map<ProcessId, std::shared_ptr<ChildHandles>> children;
    /// Reaped children whose jobs still held a process: kept until settle_reaped_group. Their
    /// process handles keep their ids from being reused meanwhile.
    std::map<ProcessId, std::shared_ptr<ChildHandles>> settling;
};

Table& table() {
    static Table t;
    return t;
}

/// The handles of the child `pid`; shared, so that a wait on them outlives a reap meanwhile.
std::shared_ptr<ChildHandles> find(ProcessId pid) {
    Table& t = table();
    const std::lock_guard guard(t.lock);
    const auto found = t.children.find(pid);
    return found == t.children.end() ? nullptr : found->second;
}

/// The handles of the reaped child `pid` whose job still held a process, taken out of the
/// table; null when there are none.
std::shared_ptr<ChildHandles> take_settling(ProcessId pid) {
    Table& t = table();
    const std::lock_guard guard(t.lock);
    const auto found = t.settling.find(pid);
    if (found == t.settling.end()) return nullptr;
    std::shared_ptr<ChildHandles> child = std::move(found->second);
    t.settling.erase(found);
    return child;
}

DWORD active_processes(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                     sizeof accounting, nullptr)) {
        return 0;
    }
    return accounting.ActiveProcesses;
}

/// Waits until `job` holds no process any more, or until `give_up` on the tick clock: a
/// deadline from the clock, as a Sleep may last a whole tick of the system's timer (15.6 ms)
/// however short it was asked to be.
void await_empty(HANDLE job, ULONGLONG give_up) {
    while (active_processes(job) > 0 && ::GetTickCount64() < give_up) ::Sleep(1);
}

}  // namespace

void adopt_child(ProcessId pid, OwnedHandle process, OwnedHandle job) noexcept {
    auto handles = std::make_shared<ChildHandles>(std::move(process), std::move(job));
    Table& t = table();
    const std::lock_guard guard(t.lock);
    t.children[pid] = std::move(handles);
}

void kill_group(ProcessId group) noexcept {
    // The processes of the job end a moment after the call: settle_reaped_group or
    // await_groups_gone waits for that, without the registry's lock.
    if (const std::shared_ptr<ChildHandles> child = find(group))
        ::TerminateJobObject(child->job.get(), kKilledExitCode);
}

void kill_process(ProcessId pid) noexcept {
    if (const std::shared_ptr<ChildHandles> child = find(pid))
        ::TerminateProcess(child->process.get(), kKilledExitCode);
}

void settle_reaped_group(ProcessId pid, int limit_ms) noexcept {
    await_groups_gone(&pid, 1, limit_ms);
}

void await_groups_gone(const ProcessId* groups, std::size_t count, int limit_ms) noexcept {
    const ULONGLONG give_up = ::GetTickCount64() + static_cast<ULONGLONG>(limit_ms);
    for (std::size_t i = 0; i < count; ++i) {
        // Taken out of the table: its handles close when the wait is over.
        if (const std::shared_ptr<ChildHandles> child = take_settling(groups[i]))
            await_empty(child->job.get(), give_up);
    }
}

int peek_child(ProcessId pid, bool block) noexcept {
    const std::shared_ptr<ChildHandles> child = find(pid);
    if (!child) return -static_cast<int>(ERROR_NOT_FOUND);
    switch (::WaitForSingleObject(child->process.get(), block ? INFINITE : 0)) {
        case WAIT_OBJECT_0:
            // Whatever status it ended with is its own, STATUS_CONTROL_C_EXIT too: a child runs
            // on a console of its own (win32/subprocess_spawn.cpp), where no event of the run's
            // console reaches it, so an end by Ctrl-C is one the tool brought on itself.
            return 1;
        case WAIT_TIMEOUT:
            return 0;
        default:
            return -static_cast<int>(::GetLastError());
    }
}

int reap_child(ProcessId pid, int& status) noexcept {
    const std::shared_ptr<ChildHandles> child = find(pid);
    if (!child) return ERROR_NOT_FOUND;
    ::WaitForSingleObject(child->process.get(), INFINITE);
    DWORD code = 0;
    const BOOL known = ::GetExitCodeProcess(child->process.get(), &code);
    const DWORD error = known ? 0 : ::GetLastError();
    {
        Table& t = table();
        const std::lock_guard guard(t.lock);
        t.children.erase(pid);
        // Closing the job now would end what is left in it as well, but nothing could wait for
        // those processes to be gone: they stay until the settle.
        if (active_processes(child->job.get()) > 0) t.settling[pid] = child;
    }
    // The exit code is a DWORD: its bits as they are, so a status such as 0xC0000005 reads the
    // same through ExitStatus::to_string.
    status = static_cast<int>(code);
    return static_cast<int>(error);
}

int no_such_child_error() noexcept {
    return ERROR_NOT_FOUND;
}

ExitStatus ExitStatus::from_wait_status(int wait_status) {
    return ExitStatus{Kind::exited, wait_status};
}

}  // namespace process
