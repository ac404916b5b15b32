// The Win32 calls that wait for and end the run's children. Each child runs in a job object of
// its own, which holds everything the child starts: ending the job is what ending a process
// group is on POSIX. The handles live in a table here from the child's start until its reap.

#include <map>
#include <memory>
#include <mutex>

#include "process/core/child_calls.h"
#include "process/exit_status.h"
#include "process/win32/handles.h"

namespace process {
namespace {

/// The exit code of a child that was killed: what a POSIX shell shows for a process ended by
/// SIGKILL (128 + 9), so a killed child reads alike in reports of both kinds of system.
constexpr UINT kKilledExitCode = 137;

/// How long a kill waits for the killed processes to be gone, in milliseconds.
constexpr int kKillSettleMs = 500;

struct ChildHandles {
    OwnedHandle process;
    OwnedHandle job;
};

struct Table {
    std::mutex lock;
    std::map<ProcessId, std::shared_ptr<ChildHandles>> children;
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

DWORD active_processes(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                     sizeof accounting, nullptr)) {
        return 0;
    }
    return accounting.ActiveProcesses;
}

}  // namespace

void adopt_child(ProcessId pid, OwnedHandle process, OwnedHandle job) noexcept {
    auto handles = std::make_shared<ChildHandles>(std::move(process), std::move(job));
    Table& t = table();
    const std::lock_guard guard(t.lock);
    t.children[pid] = std::move(handles);
}

void kill_group(ProcessId group) noexcept {
    const std::shared_ptr<ChildHandles> child = find(group);
    if (!child) return;
    ::TerminateJobObject(child->job.get(), kKilledExitCode);
    // The processes of the job end a moment after the call: wait for that here, as nothing can
    // wait on a job once its handle is closed at the reap, so that none still holds a file of
    // its sandbox when that is removed.
    for (int waited = 0; waited < kKillSettleMs && active_processes(child->job.get()) > 0;
         waited += 5) {
        ::Sleep(5);
    }
}

void kill_process(ProcessId pid) noexcept {
    if (const std::shared_ptr<ChildHandles> child = find(pid))
        ::TerminateProcess(child->process.get(), kKilledExitCode);
}

void await_groups_gone(const ProcessId*, std::size_t, int) noexcept {
    // kill_group has waited for each job already.
}

int peek_child(ProcessId pid, bool block) noexcept {
    const std::shared_ptr<ChildHandles> child = find(pid);
    if (!child) return -static_cast<int>(ERROR_NOT_FOUND);
    switch (::WaitForSingleObject(child->process.get(), block ? INFINITE : 0)) {
        case WAIT_OBJECT_0:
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
