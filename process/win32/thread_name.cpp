#include "process/thread_name.h"

#include <windows.h>

#include "process/win32/wide_text.h"

namespace process {
namespace {

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

/// SetThreadDescription where the system has it (Windows 10 1607 and later); MinGW-w64's
/// headers do not declare it, so it is looked up.
SetThreadDescriptionFunction set_thread_description() {
    static const auto function = [] {
        const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        const FARPROC found =
            kernel == nullptr ? nullptr : ::GetProcAddress(kernel, "SetThreadDescription");
        return reinterpret_cast<SetThreadDescriptionFunction>(reinterpret_cast<void (*)()>(found));
    }();
    return function;
}

}  // namespace

void name_this_thread(std::string_view name) noexcept {
    try {
        if (const SetThreadDescriptionFunction set = set_thread_description()) {
            set(::GetCurrentThread(), wide_from_utf8(name).c_str());
        }
    } catch (...) {
        // Out of memory: the thread goes unnamed, which only a debugger notices.
    }
}

}  // namespace process
