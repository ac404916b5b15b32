// Windows: the run's processes end with it through a job object, and a small process outside
// that job removes the run's sandboxes once the run has gone.
// - The job: at its start the run makes a job with JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE and puts
//   itself in it, so every process it starts, and all that those start, is in the job and may
//   not leave it (no breakaway is allowed); the job each child gets of its own nests inside it.
//   However the run ends, the last handle to the job closes with it and the system ends what is
//   left in it, even where no watchdog could be started.
// - The watchdog is this same program started again with a command line of its own, which a
//   static initializer below recognises before main runs (the POSIX watchdog is a fork of the
//   run). It starts before the run joins the job, out of any job around the run where that job
//   allows it (CREATE_BREAKAWAY_FROM_JOB), and without a console (DETACHED_PROCESS), so that
//   neither Ctrl-C nor a closed console window reaches it. It inherits two handles only: the
//   read end of the record pipe and the job, which it holds open so that the job's processes
//   end when it says, not before. When the pipe ends without a goodbye (the run has gone: its
//   write end closes with it), it ends the job's processes, waits until the job is empty (at
//   most 500 ms), then removes the sandboxes it was told about. Should it die as well, the job
//   closes with it.
// - Process groups mean nothing here: the job holds every process of the run, so watch_group
//   and unwatch_group tell the watchdog nothing.

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <mutex>
#include <set>
#include <string>

#include "process/core/watchdog_process.h"
#include "process/thread_name.h"
#include "process/tree_removal.h"
#include "process/watchdog.h"
#include "process/win32/handles.h"
#include "process/win32/wide_text.h"

namespace process {
namespace {

constexpr wchar_t kWatchdogMarker[] = L"--vorl-run-watchdog";
constexpr DWORD kGoodbyeWaitMs = 2000;
constexpr DWORD kJobEmptyLimitMs = 500;

// ---- The watchdog's own process ----

/// Whether `job` still holds a process; false when it cannot tell.
bool job_has_processes(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!::QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                     sizeof accounting, nullptr)) {
        return false;
    }
    return accounting.ActiveProcesses > 0;
}

void clean_up(HANDLE job, const std::set<std::string>& sandboxes) {
    if (job != nullptr) {
        ::TerminateJobObject(job, 1);
        // A process ends a moment after it is told to, and keeps its files open until then.
        const ULONGLONG give_up = ::GetTickCount64() + kJobEmptyLimitMs;
        while (job_has_processes(job) && ::GetTickCount64() < give_up) ::Sleep(5);
    }
    for (const std::string& path : sandboxes) remove_tree(path);
}

/// The watchdog's whole life: read records until the pipe ends; without a goodbye, clean up.
[[noreturn]] void watch(HANDLE input, HANDLE job) {
    name_this_thread("vorl-watchdog");
    std::set<std::string> sandboxes;
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        std::size_t end;
        while ((end = pending.find('\0')) != std::string::npos) {
            const char kind = pending[0];
            std::string payload = pending.substr(1, end - 1);
            pending.erase(0, end + 1);
            if (kind == kSandbox) sandboxes.insert(std::move(payload));
            if (kind == kSandboxLeft) sandboxes.erase(payload);
            if (kind == kGoodbye) ::ExitProcess(0);
        }
    }
    clean_up(job, sandboxes);
    ::ExitProcess(0);
}

/// The handles of a watchdog's command line, "NAME --vorl-run-watchdog PIPE JOB"; false for
/// any other command line.
bool watchdog_handles(const wchar_t* line, HANDLE& input, HANDLE& job) {
    const wchar_t* marker = std::wcsstr(line, kWatchdogMarker);
    if (marker == nullptr || marker == line || marker[-1] != L' ') return false;
    unsigned long long pipe_value = 0;
    unsigned long long job_value = 0;
    wchar_t extra = 0;
    if (std::swscanf(marker + std::wcslen(kWatchdogMarker), L" %llu %llu %lc", &pipe_value,
                     &job_value, &extra) != 2) {
        return false;
    }
    input = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(pipe_value));
    job = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(job_value));
    DWORD flags = 0;
    return ::GetHandleInformation(input, &flags) != 0;
}

/// Becomes the watchdog before main when this process was started as one.
[[maybe_unused]] const bool kStartedAsWatchdog = [] {
    HANDLE input = nullptr;
    HANDLE job = nullptr;
    if (!watchdog_handles(::GetCommandLineW(), input, job)) return false;
    watch(input, job);
}();

// ---- The run's side ----

struct Channel {
    std::mutex lock;  // one record per write, whole, whatever its length
    OwnedHandle records;
    OwnedHandle watchdog;  // the watchdog's process, to wait for its end
    OwnedHandle job;       // the run's job
};

Channel& channel() {
    // Never destroyed: the job must stay open until the process has ended, as closing its last
    // handle ends every process in it, this one included; and the record pipe must not close
    // while the run is still ending, or the watchdog would take that for the run's death.
    static Channel& c = *new Channel;
    return c;
}

void send(char kind, const std::string& payload) noexcept {
    Channel& c = channel();
    std::lock_guard guard(c.lock);
    if (!c.records.is_valid()) return;
    try {
        std::string record(1, kind);
        record += payload;
        record += '\0';
        std::string_view rest = record;
        while (!rest.empty()) {
            DWORD written = 0;
            if (!::WriteFile(c.records.get(), rest.data(), static_cast<DWORD>(rest.size()),
                             &written, nullptr)) {
                // The watchdog is gone; there is nobody left to tell.
                c.records.reset();
                return;
            }
            rest.remove_prefix(written);
        }
    } catch (...) {
        // Out of memory: the sandbox is still removed at the run's own end.
    }
}

/// The run's job: ends every process in it when its last handle closes.
OwnedHandle make_run_job() {
    OwnedHandle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job.is_valid() && !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation,
                                                     &limits, sizeof limits)) {
        job.reset();
    }
    return job;
}

/// Starts the watchdog with exactly `input` and `job` inherited; its process, or nullptr.
HANDLE launch(const std::string& name, HANDLE input, HANDLE job) {
    wchar_t self[32768];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, 32768);
    if (length == 0 || length >= 32768) return nullptr;
    HANDLE inherited[] = {input, job};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string storage(size, '\0');
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return nullptr;
    const DWORD handle_count = job == nullptr ? 1 : 2;
    HANDLE started = nullptr;
    if (::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                    handle_count * sizeof(HANDLE), nullptr, nullptr)) {
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        // No standard handles: holding the run's would keep their readers waiting for it.
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        std::wstring line = wide_from_utf8(name) + L" " + kWatchdogMarker + L" " +
                            std::to_wstring(reinterpret_cast<std::uintptr_t>(input)) + L" " +
                            std::to_wstring(reinterpret_cast<std::uintptr_t>(job));
        const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | DETACHED_PROCESS |
                            CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
        PROCESS_INFORMATION process{};
        // Out of a job around the run where it allows that; inside it where it does not.
        for (const DWORD breakaway : {DWORD{CREATE_BREAKAWAY_FROM_JOB}, DWORD{0}}) {
            if (::CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, flags | breakaway,
                                 nullptr, nullptr, &startup.StartupInfo, &process)) {
                ::CloseHandle(process.hThread);
                started = process.hProcess;
                break;
            }
        }
    }
    ::DeleteProcThreadAttributeList(attributes);
    return started;
}

}  // namespace

bool start_watchdog(const std::string& name) noexcept {
    try {
        OwnedHandle job = make_run_job();
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        OwnedHandle records;
        OwnedHandle watchdog;
        if (::CreatePipe(&read_end, &write_end, &inheritable, 0)) {
            const OwnedHandle input(read_end);
            records = OwnedHandle(write_end);
            ::SetHandleInformation(records.get(), HANDLE_FLAG_INHERIT, 0);
            if (job.is_valid())
                ::SetHandleInformation(job.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            watchdog = OwnedHandle(launch(name, input.get(), job.get()));
            if (job.is_valid()) ::SetHandleInformation(job.get(), HANDLE_FLAG_INHERIT, 0);
        }
        // From here on every process the run starts is in the job; where the system refuses
        // (a job around the run that does not allow nesting) each child's own job still ends it.
        if (job.is_valid() && !::AssignProcessToJobObject(job.get(), ::GetCurrentProcess()))
            job.reset();
        Channel& c = channel();
        std::lock_guard guard(c.lock);
        c.job = std::move(job);
        if (!watchdog.is_valid()) return false;
        c.records = std::move(records);
        c.watchdog = std::move(watchdog);
        return true;
    } catch (...) {
        return false;
    }
}

void watch_group(ProcessId) noexcept {}

void unwatch_group(ProcessId) noexcept {}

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
    c.records.reset();
    if (!c.watchdog.is_valid()) return;
    // Waits for the watchdog's end, so that a run that has ended leaves no process of its own;
    // bounded, since a watchdog that hangs must not hang the run.
    ::WaitForSingleObject(c.watchdog.get(), kGoodbyeWaitMs);
    c.watchdog.reset();
}

}  // namespace process
