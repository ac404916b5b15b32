// Writes text to a console of its own through the process layer one byte a write, its output
// code page set to 437 first as a Western console's usually is, and reports on its standard
// output what the console then shows and its code page: "shown=TEXT page=N", TEXT in UTF-8;
// or "no console: CODE" when it cannot have one.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "process/file_descriptor.h"
#include "process/win32/wide_text.h"

namespace {

/// Letters of two and three bytes in UTF-8, none of them in code page 437 as those bytes.
constexpr char kText[] = "\xC3\xAB\xE2\x82\xAC\xCE\xA9 ok";

HANDLE open_console() {
    return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

std::string shown_after_writing(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ::GetConsoleScreenBufferInfo(console, &before);
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(console), _O_BINARY);
    for (const char byte : std::string(kText)) {
        if (const int error = process::write_all(fd, std::string(1, byte)); error != 0)
            return "write failed: " + std::to_string(error);
    }
    std::wstring shown(16, L'\0');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                  before.dwCursorPosition, &read);
    shown.resize(read);
    shown.erase(shown.find_last_not_of(L' ') + 1);
    return process::utf8_from_wide(shown);
}

}  // namespace

int wmain() {
    // Captured first: the standard handles change when this process gets a console.
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    std::string report;
    HANDLE console = open_console();
    if (console == INVALID_HANDLE_VALUE && ::AllocConsole()) console = open_console();
    if (console == INVALID_HANDLE_VALUE || !::SetConsoleOutputCP(437)) {
        report = "no console: " + std::to_string(::GetLastError()) + "\n";
    } else {
        report = "shown=" + shown_after_writing(console);
        report += " page=" + std::to_string(::GetConsoleOutputCP()) + "\n";
    }
    DWORD put = 0;
    ::WriteFile(out, report.data(), static_cast<DWORD>(report.size()), &put, nullptr);
    return 0;
}
