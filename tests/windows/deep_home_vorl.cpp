// The reference tool (its own main, linked beside this file), which first leaves a tree deeper
// than 260 characters in its HOME, as a tool that caches or unpacks there may: the suite must
// remove it with the sandbox and say nothing. One process, as fast to start as vorl.exe: the
// suite's settle times stay what they are for the reference tool. Each tree it made or found is
// a line "deep tree: N characters" in the file DEEP_TREE_LOG names, when set.

#include <windows.h>

#include <string>

namespace {

void append_line(const std::string& line) {
    wchar_t log[MAX_PATH + 1];
    const DWORD length = ::GetEnvironmentVariableW(L"DEEP_TREE_LOG", log, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return;
    const HANDLE file = ::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(file);
}

/// Makes HOME\deep\<name>\<name>... past 260 characters, with a file at the bottom; a tree
/// that is there already is kept.
bool leave_deep_tree() {
    wchar_t home[MAX_PATH + 1];
    const DWORD length = ::GetEnvironmentVariableW(L"HOME", home, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return false;
    // Past MAX_PATH only the \\?\ form reaches; it takes a full path with backslashes only.
    std::wstring path = L"\\\\?\\" + std::wstring(home, length) + L"\\deep";
    const std::wstring name(60, L'd');
    for (int level = 0; level < 6; ++level, path += L"\\" + name) {
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    ::CreateDirectoryW(path.c_str(), nullptr);
    const std::wstring bottom = path + L"\\bottom.txt";
    const HANDLE file = ::CreateFileW(bottom.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    // The length as Windows counts it: without the \\?\ prefix.
    append_line("deep tree: " + std::to_string(bottom.size() - 4) + " characters\n");
    return true;
}

// Before the tool's main runs.
const bool left_deep_tree = leave_deep_tree();

}  // namespace
