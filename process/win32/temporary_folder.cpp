#include "process/temporary_folder.h"

#include <windows.h>

#include "process/win32/wide_text.h"

namespace process {

std::string temporary_folder() {
    // The documented bound of GetTempPathW's answer: MAX_PATH + 1 characters and the NUL.
    wchar_t path[MAX_PATH + 2];
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, path);
    if (length == 0 || length > MAX_PATH + 1) return "C:\\Windows\\Temp";
    std::wstring folder(path, length);
    // TMP often holds 8.3 names (C:\Users\RUNNER~1\...); reports show the names a user knows.
    // A folder that is not there keeps the name it was given.
    if (const DWORD size = ::GetLongPathNameW(folder.c_str(), nullptr, 0); size != 0) {
        std::wstring long_name(size, L'\0');
        const DWORD got = ::GetLongPathNameW(folder.c_str(), long_name.data(), size);
        if (got != 0 && got < size) folder.assign(long_name, 0, got);
    }
    // "C:\" keeps its backslash: without it, it would name the current folder of drive C.
    if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return utf8_from_wide(folder);
}

const char* temporary_folder_variables() noexcept {
    return "TMP, TEMP";
}

}  // namespace process
