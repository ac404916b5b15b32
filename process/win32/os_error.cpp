#include "process/os_error.h"

#include <windows.h>

#include "process/win32/wide_text.h"

namespace process {

std::string error_reason(int code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason =
        length == 0 ? "error " + std::to_string(code) : utf8_from_wide({text, length});
    ::LocalFree(text);
    // The system's texts end in a full stop and a line break.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason;
}

int error_code(CommonError error) noexcept {
    switch (error) {
        case CommonError::exists:
            return ERROR_ALREADY_EXISTS;
        case CommonError::cancelled:
            return ERROR_CANCELLED;
        case CommonError::no_memory:
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    return ERROR_INVALID_PARAMETER;
}

}  // namespace process
