#include "process/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>

namespace process {
namespace {

/// The console's output code page before it was set to UTF-8; 0 while nothing is to give back.
std::atomic<UINT> code_page_to_restore{0};

/// The console mode of `fd`'s handle; false when it is no console (a file, a pipe, NUL).
bool console_mode(int fd, HANDLE& handle, DWORD& mode) {
    handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

}  // namespace

bool is_terminal(int fd) noexcept {
    HANDLE handle = nullptr;
    DWORD mode = 0;
    return console_mode(fd, handle, mode);
}

bool shows_colour(int fd) noexcept {
    HANDLE handle = nullptr;
    DWORD mode = 0;
    if (!console_mode(fd, handle, mode)) return false;
    // Consoles older than Windows 10 refuse the mode and would print the escapes as text.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void write_standard_streams_as_bytes() noexcept {
    // In text mode the C runtime writes "\r\n" for "\n".
    ::_setmode(STANDARD_OUTPUT, _O_BINARY);
    ::_setmode(STANDARD_ERROR, _O_BINARY);
}

Utf8ConsoleOutput::Utf8ConsoleOutput() noexcept {
    if (!is_terminal(STANDARD_OUTPUT) && !is_terminal(STANDARD_ERROR)) return;
    const UINT before = ::GetConsoleOutputCP();
    if (before == 0 || before == CP_UTF8) return;
    UINT none = 0;
    // Another one that lives has set it already: that one gives it back.
    if (!code_page_to_restore.compare_exchange_strong(none, before)) return;
    if (::SetConsoleOutputCP(CP_UTF8)) {
        changed_ = true;
    } else {
        code_page_to_restore.store(0);
    }
}

void Utf8ConsoleOutput::restore_console_output() noexcept {
    if (const UINT before = code_page_to_restore.exchange(0); before != 0) {
        ::SetConsoleOutputCP(before);
    }
}

void turn_broken_pipes_into_errors() noexcept {
    // Nothing to do: a write to a pipe whose reader has gone fails (ERROR_NO_DATA) and ends
    // nothing.
}

}  // namespace process
