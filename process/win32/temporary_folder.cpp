#include <windows.h>

#include "process/temporary_folder.h"
#include "process/win32/wide_text.h"

namespace process {

std::string temporary_folder() {
    // The documented bound of GetTempPathW's answer: MAX_PATH + 1 characters and the NUL.
    wchar_t path[MAX_PATH + 2];
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, path);
    if (length == 0 || length > MAX_PATH + 1) return "C:\\Windows\\Temp";
    std::wstring folder(path, length);
    // "C:\" keeps its backslash: without it, it would name the current folder of drive C.
    if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return utf8_from_wide(folder);
}

const char* temporary_folder_variables() noexcept {
    return "TMP, TEMP";
}

}  // namespace process
