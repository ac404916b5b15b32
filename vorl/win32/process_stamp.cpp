#include <windows.h>
// Needs <windows.h> first.
#include <tlhelp32.h>

#include <climits>

#include "vorl/process_stamp.h"

namespace vorl {

namespace {

/// The creation time of an open process in 100 ns units since 1601; 0 when it cannot be read.
unsigned long long creation_time(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

ProcessStamp current_process_stamp() {
    static const ProcessStamp self{current_process_id(), creation_time(::GetCurrentProcess())};
    return self;
}

long current_process_id() {
    return static_cast<long>(::GetCurrentProcessId());
}

long parent_process_id() {
    static const long parent = [] {
        const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return 0L;
        const UniqueHandle owned(snapshot);
        const DWORD self = ::GetCurrentProcessId();
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
             more = ::Process32NextW(snapshot, &entry)) {
            if (entry.th32ProcessID == self) return static_cast<long>(entry.th32ParentProcessID);
        }
        return 0L;
    }();
    return parent;
}

bool is_running(const ProcessStamp& stamp) {
    if (stamp.pid <= 0 || stamp.pid > INT_MAX) return false;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                         static_cast<DWORD>(stamp.pid));
    // A process of another user or a protected one exists, but cannot be asked when it started.
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;
    const UniqueHandle owned(process);
    // A process handle stays valid after the process ended, as long as anyone holds one.
    if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return false;
    return stamp.start_ticks == 0 || creation_time(process) == stamp.start_ticks;
}

void hold_claim(NativeHandle) {
    // The claim's name carries the owner's creation time, which tells a reused pid apart.
}

bool claim_is_abandoned(const std::filesystem::path&, const ProcessStamp& owner) {
    return !is_running(owner);
}

}  // namespace vorl
