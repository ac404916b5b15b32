#include "process/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "process/win32/console_text.h"

namespace process {
namespace {

/// The console mode of `fd`'s handle; false when it is no console (a file, a pipe, NUL).
bool console_mode(int fd, HANDLE& handle, DWORD& mode) {
    handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

}  // namespace

bool is_terminal(int fd) noexcept {
    return is_console(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
}

bool shows_colour(int fd) noexcept {
    HANDLE handle = nullptr;
    DWORD mode = 0;
    if (!console_mode(fd, handle, mode)) return false;
    // Consoles older than Windows 10 refuse the mode and would print the escapes as text. The
    // mode stays with the console, as every program that colours its output leaves it; the
    // tools never see it, each runs on a console of its own (win32/subprocess_spawn.cpp).
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void write_standard_streams_as_bytes() noexcept {
    // In text mode the C runtime writes "\r\n" for "\n".
    ::_setmode(STANDARD_OUTPUT, _O_BINARY);
    ::_setmode(STANDARD_ERROR, _O_BINARY);
}

void turn_broken_pipes_into_errors() noexcept {
    // Nothing to do: a write to a pipe whose reader has gone fails (ERROR_NO_DATA) and ends
    // nothing.
}

}  // namespace process
