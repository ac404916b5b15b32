#include "process/environment.h"

#include <windows.h>

#include "process/win32/wide_text.h"

namespace process {

// The reference tool keeps its own copy of this (vorl/win32/host.cpp): the tool stands apart
// from the suite's rooms on purpose, as any tool the suite judges does, so that no fault of a
// helper they shared could make the suite and the tool agree.
std::optional<std::string> environment_variable(std::string_view name) {
    const std::wstring wide_name = wide_from_utf8(name);
    std::wstring value(64, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                       static_cast<DWORD>(value.size()));
        // 0 is an empty value or none at all: only the last error tells them apart.
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return utf8_from_wide(value);
        }
        value.resize(length);  // the size it needs, its terminating NUL included
    }
}

}  // namespace process
