#include "process/current_directory.h"

#include <windows.h>

#include "process/win32/wide_text.h"

namespace process {

std::string current_directory() {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return "";
    std::wstring path(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, path.data());
    if (length == 0 || length >= needed) return "";
    path.resize(length);
    return utf8_from_wide(path);
}

}  // namespace process
