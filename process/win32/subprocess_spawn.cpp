// Starting a child on Windows: CreateProcessW, suspended, in a job object of its own that it is
// put into before it runs a single instruction, so nothing it starts can escape the job.

#include <algorithm>
#include <mutex>
#include <variant>

#include "process/child_registry.h"
#include "process/core/stopping.h"
#include "process/subprocess.h"
#include "process/win32/handles.h"
#include "process/win32/wide_text.h"
#include "text/child_text.h"
#include "text/windows_command_line.h"

namespace process {
namespace {

/// An entry's name: up to its first '=' after the first letter (the system's own entries for
/// the current folder of each drive start with one, as in "=C:=C:\work").
std::wstring_view name_of(std::wstring_view entry) {
    return entry.substr(0, entry.find(L'=', 1));
}

/// How two names of the environment compare as Windows compares them: without regard to case,
/// by the system's own table of upper case for all of Unicode, whatever the locale.
int compare_names(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE);
}

/// This process's environment with `changes` applied in order, as the block that
/// CREATE_UNICODE_ENVIRONMENT reads: entries sorted by name without regard to case, each ended
/// by a NUL, and one more NUL at the end.
std::wstring environment_block(const EnvChanges& changes) {
    std::vector<std::wstring> entries;
    if (wchar_t* own = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1)
            entries.emplace_back(entry);
        ::FreeEnvironmentStringsW(own);
    }
    for (const auto& [name, value] : changes) {
        const std::wstring wide_name = wide_from_utf8(name);
        std::erase_if(entries, [&](const std::wstring& e) {
            return compare_names(name_of(e), wide_name) == CSTR_EQUAL;
        });
        if (value) entries.push_back(wide_name + L"=" + wide_from_utf8(*value));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::wstring& a, const std::wstring& b) {
                         return compare_names(name_of(a), name_of(b)) == CSTR_LESS_THAN;
                     });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    if (entries.empty()) block += L'\0';
    block += L'\0';
    return block;
}

std::string system_folder_program(const char* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    return utf8_from_wide(std::wstring_view(folder, length)) + "\\" + name;
}

/// `program` as Windows resolves it before it opens the file: a full path, with the trailing
/// dots and spaces of its name dropped (`run.bat.` is `run.bat`).
Result<std::string> resolved_program(const std::string& program) {
    const std::wstring wide = wide_from_utf8(program);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return os_error("resolve " + program, static_cast<int>(::GetLastError()));
        if (length < full.size()) {
            full.resize(length);
            return utf8_from_wide(full);
        }
        full.resize(length);
    }
}

/// The program CreateProcessW runs and its command line: a batch file (known by the name that
/// Windows resolves, so that `run.bat.` is one) runs through cmd.exe, with its arguments quoted
/// the safe way, or not at all. What would not reach the child as given is refused.
Result<std::pair<std::string, std::string>> command_of(const SpawnPlan& plan) {
    if (const auto problem =
            text::windows_command_problem(plan.program, plan.args, plan.env_changes)) {
        return IoError{"cannot start " + plan.program + ": " + *problem};
    }
    auto program = resolved_program(plan.program);
    if (!program.ok()) return program.error();
    if (!text::is_batch_file(program.value()))
        return std::pair{program.value(), text::windows_command_line(plan.program, plan.args)};
    const std::string cmd = system_folder_program("cmd.exe");
    auto line = text::batch_command_line(cmd, program.value(), plan.args);
    if (const auto* unsafe = std::get_if<text::UnsafeBatchArgument>(&line))
        return IoError{"cannot start " + plan.program + ": " + unsafe->reason};
    return std::pair{cmd, std::get<std::string>(std::move(line))};
}

/// The child's end of standard input when nothing is piped to it: the read end of a pipe whose
/// other end is closed, so a read finds the end at once, as /dev/null gives a POSIX child. Not
/// NUL: a character device, which the C runtime's _isatty takes for a console.
Result<OwnedHandle> empty_input() {
    auto pipe = make_child_pipe(PipeDirection::to_child);
    if (!pipe.ok()) return pipe.error();
    return std::move(pipe.value().child);
}

/// The attribute list that lets the child inherit `handles` and nothing else.
class InheritedHandles {
  public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
            error_ = ::GetLastError();
            list_ = nullptr;
            return;
        }
        if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                         handles_.data(), handles_.size() * sizeof(HANDLE), nullptr,
                                         nullptr)) {
            error_ = ::GetLastError();
        }
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    ~InheritedHandles() {
        if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
    }
    DWORD error() const { return error_; }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

  private:
    std::vector<HANDLE> handles_;
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    DWORD error_ = 0;
};

/// Serialises the starts of children: a child's ends are inheritable only while this is held.
std::mutex inheritance_lock;

/// Starts the child with `handles` inheritable for this one CreateProcessW: the handle list
/// keeps every other inheritable handle out of the child, and the lock keeps these out of a
/// child that another thread starts meanwhile, where a system ignores the list. False, with
/// the system's error as the last error, when it could not.
bool create_inheriting(const std::vector<HANDLE>& handles, const wchar_t* application,
                       wchar_t* line, DWORD flags, wchar_t* environment, STARTUPINFOW& startup,
                       PROCESS_INFORMATION& started) {
    const std::lock_guard guard(inheritance_lock);
    for (HANDLE handle : handles) {
        if (!::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return false;
    }
    const BOOL created = ::CreateProcessW(application, line, nullptr, nullptr, TRUE, flags,
                                          environment, nullptr, &startup, &started);
    const DWORD error = ::GetLastError();
    for (HANDLE handle : handles) ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    ::SetLastError(error);
    return created != FALSE;
}

/// A job object that ends every process in it when its last handle closes: when the child is
/// reaped, or when this process ends without ending its children.
Result<OwnedHandle> new_job(const std::string& action) {
    OwnedHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.is_valid()) return os_error(action, static_cast<int>(::GetLastError()));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // A process of the job that meets an unhandled exception ends with its status code (e.g.
    // 0xC0000005) at once: the job gives each of its processes SEM_NOGPFAULTERRORBOX, so no
    // error-reporting window waits for a person.
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits)) {
        return os_error(action, static_cast<int>(::GetLastError()));
    }
    return job;
}

}  // namespace

Result<Subprocess> Subprocess::spawn(const SpawnPlan& plan) {
    // A run that is stopping starts nothing new; the registry would kill it at once anyway.
    if (stopping())
        return os_error("start " + plan.program + " while the run is stopping",
                        ERROR_OPERATION_ABORTED);
    const std::string starting = "start " + plan.program;
    auto command = command_of(plan);
    if (!command.ok()) return command.error();
    Subprocess child;

    // The child's ends stay in this scope and close when it ends; only this process's ends
    // move into the Subprocess.
    OwnedHandle child_stdin;
    if (plan.pipe_stdin) {
        auto pipe = make_child_pipe(PipeDirection::to_child);
        if (!pipe.ok()) return pipe.error();
        child.stdin_ = std::move(pipe.value().parent);
        child_stdin = std::move(pipe.value().child);
    } else {
        auto empty = empty_input();
        if (!empty.ok()) return empty.error();
        child_stdin = std::move(empty.value());
    }
    auto out = make_child_pipe(PipeDirection::to_parent);
    if (!out.ok()) return out.error();
    auto err = make_child_pipe(PipeDirection::to_parent);
    if (!err.ok()) return err.error();
    child.stdout_ = std::move(out.value().parent);
    child.stderr_ = std::move(err.value().parent);
    const OwnedHandle child_stdout = std::move(out.value().child);
    const OwnedHandle child_stderr = std::move(err.value().child);

    const std::vector<HANDLE> child_ends{child_stdin.get(), child_stdout.get(), child_stderr.get()};
    const InheritedHandles inherited(child_ends);
    if (inherited.error() != 0) {
        return os_error("prepare the start of " + plan.program,
                        static_cast<int>(inherited.error()));
    }
    auto job = new_job("create a job object for " + plan.program);
    if (!job.ok()) return job.error();

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = child_stdin.get();
    startup.StartupInfo.hStdOutput = child_stdout.get();
    startup.StartupInfo.hStdError = child_stderr.get();
    startup.lpAttributeList = inherited.get();
    std::wstring application = wide_from_utf8(command.value().first);
    std::wstring line = wide_from_utf8(command.value().second);
    std::wstring environment = environment_block(plan.env_changes);
    // A console of its own, with no window (CREATE_NO_WINDOW), as a process group of its own
    // is on POSIX: the console's control events and its state stay on each side. On a shared
    // console Ctrl-Break reaches every process on it, whatever its group, and a tool that calls
    // GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), which means "every process on this console",
    // would stop the run; the run ends its children itself. The console's code page and modes
    // are the tool's own too: what a tool sets there never changes the run's console, nor the
    // other way round. Only real Windows shows what this costs a start: a console host process
    // for each (bench/console_start_bench.sh). No CREATE_DEFAULT_ERROR_MODE: the child inherits
    // the run's error mode, which opens no window when it crashes (process/error_dialogs.h).
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_SUSPENDED |
                        EXTENDED_STARTUPINFO_PRESENT;
    PROCESS_INFORMATION started{};
    if (!create_inheriting(child_ends, application.c_str(), line.data(), flags, environment.data(),
                           startup.StartupInfo, started)) {
        return os_error(starting, static_cast<int>(::GetLastError()));
    }
    OwnedHandle process(started.hProcess);
    const OwnedHandle thread(started.hThread);
    if (!::AssignProcessToJobObject(job.value().get(), process.get())) {
        const DWORD error = ::GetLastError();
        ::TerminateProcess(process.get(), 1);
        return os_error("put " + plan.program + " in its job object", static_cast<int>(error));
    }
    const auto pid = static_cast<ProcessId>(started.dwProcessId);
    adopt_child(pid, std::move(process), std::move(job.value()));
    // Registered before it runs: a job cancelled meanwhile kills it before its first step.
    register_child(pid);
    if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        // Suspended, it would wait for ever: end it and reap it, and say which step failed.
        const DWORD error = ::GetLastError();
        kill_child(pid);
        static_cast<void>(wait_child(pid, true));
        return os_error("resume " + plan.program + " after putting it in its job object",
                        static_cast<int>(error));
    }
    child.pid_ = pid;
    return child;
}

}  // namespace process
