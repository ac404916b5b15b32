// The watchdog on Windows: the run's processes end with it through a job object, and a small
// process outside that job removes the run's sandboxes once the run has gone. The run's side of
// their pipe is core/watchdog.cpp.
// - The job: at its start the run makes a job with JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE and puts
//   itself in it, so every process it starts, and all that those start, is in the job and may
//   not leave it (no breakaway is allowed); the job each child gets of its own nests inside it.
//   However the run ends, the last handle to the job closes with it and the system ends what is
//   left in it, even where no watchdog could be started.
// - The watchdog is this same program started again with a command line of its own (the name
//   the run gives it, then its handles), which a static initializer below recognises before
//   main runs (the POSIX watchdog is a fork of the run). It starts before the run joins the job,
//   out of any job around the run where that job allows it (CREATE_BREAKAWAY_FROM_JOB), and
//   without a console (DETACHED_PROCESS), so that neither Ctrl-C nor a closed console window
//   reaches it. It inherits two handles only: the
//   read end of the record pipe and the job, which it holds open so that the job's processes
//   end when it says, not before. When the pipe ends without a goodbye (the run has gone: its
//   write end closes with it), it ends the job's processes, waits until the job is empty (at
//   most 500 ms), then removes the sandboxes it was told about. Should it die as well, the job
//   closes with it.
// - Process groups mean nothing here: the job holds every process of the run, so the watchdog
//   passes over the records of groups.

#include "process/core/watchdog_process.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <set>
#include <string>
#include <utility>

#include "process/file_descriptor.h"
#include "process/result.h"
#include "process/thread_name.h"
#include "process/tree_removal.h"
#include "process/win32/handles.h"
#include "process/win32/wide_text.h"

namespace process {
namespace {

constexpr wchar_t kWatchdogMarker[] = L"--vorl-run-watchdog";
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
[[noreturn]] void watch(const std::string& name, HANDLE input, HANDLE job) {
    // Its only thread: the process's name in debuggers and listings.
    name_this_thread(name);
    WatchedRun run;
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        take_records(pending, run);
        if (run.goodbye) ::ExitProcess(0);
    }
    clean_up(job, run.sandboxes);
    ::ExitProcess(0);
}

/// The name and handles of a watchdog's command line, "NAME --vorl-run-watchdog PIPE JOB";
/// false for any other command line.
bool watchdog_handles(const wchar_t* line, std::wstring& name, HANDLE& input, HANDLE& job) {
    const wchar_t* marker = std::wcsstr(line, kWatchdogMarker);
    if (marker == nullptr || marker == line || marker[-1] != L' ') return false;
    name.assign(line, marker - 1);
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
    std::wstring name;
    HANDLE input = nullptr;
    HANDLE job = nullptr;
    if (!watchdog_handles(::GetCommandLineW(), name, input, job)) return false;
    watch(utf8_from_wide(name), input, job);
}();

// ---- Its start, from the run ----

/// What the run holds of its watchdog and its job. Never destroyed: the job must stay open until
/// the process has ended, as closing its last handle ends every process in it, this one
/// included.
struct RunWatch {
    OwnedHandle watchdog;  // the watchdog's process, to wait for its end
    OwnedHandle job;       // the run's job
};

RunWatch& run_watch() {
    static RunWatch& w = *new RunWatch;
    return w;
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

FileDescriptor launch_watchdog(const std::string& name) noexcept {
    try {
        OwnedHandle job = make_run_job();
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        FileDescriptor records;
        OwnedHandle watchdog;
        if (::CreatePipe(&read_end, &write_end, &inheritable, 0)) {
            const OwnedHandle input(read_end);
            ::SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
            // Made before the watchdog starts: once it runs, closing the write end would tell it
            // that the run has gone.
            Result<FileDescriptor> writer = descriptor_owning(write_end, "start the watchdog");
            if (writer.ok()) {
                records = std::move(writer.value());
                if (job.is_valid())
                    ::SetHandleInformation(job.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
                watchdog = OwnedHandle(launch(name, input.get(), job.get()));
                if (job.is_valid()) ::SetHandleInformation(job.get(), HANDLE_FLAG_INHERIT, 0);
            }
        }
        // From here on every process the run starts is in the job; where the system refuses
        // (a job around the run that does not allow nesting) each child's own job still ends it.
        if (job.is_valid() && !::AssignProcessToJobObject(job.get(), ::GetCurrentProcess()))
            job.reset();
        RunWatch& w = run_watch();
        w.job = std::move(job);
        if (!watchdog.is_valid()) return {};
        w.watchdog = std::move(watchdog);
        return records;
    } catch (...) {
        return {};
    }
}

void await_watchdog_end(int limit_ms) noexcept {
    RunWatch& w = run_watch();
    if (!w.watchdog.is_valid()) return;
    ::WaitForSingleObject(w.watchdog.get(), static_cast<DWORD>(limit_ms));
    w.watchdog.reset();
}

}  // namespace process
