// The console shows bytes written with WriteFile in its output code page, which is seldom UTF-8
// (in code page 437 the two bytes of "ë" show as "├½"). Setting the page to UTF-8 would change
// it for every program on the console (the tools, and whatever runs there after the run: the
// page belongs to the console and outlives a run that is killed), so the page is left alone and
// the text goes to the console as UTF-16, as Rust's standard library and CPython write to one.

#include "process/win32/console_text.h"

#include <map>
#include <mutex>
#include <string>

#include "process/win32/wide_text.h"
#include "text/utf8_pieces.h"

namespace process {
namespace {

/// The UTF-16 units one WriteConsoleW takes at most: consoles before Windows 8 refused a write
/// larger than their 64 KiB shared buffer.
constexpr std::size_t kConsoleChunk = 8192;

/// What was cut between writes, for each console handle written to; the lock also keeps two
/// threads' writes to a console from splitting each other's characters.
struct HeldCharacters {
    std::mutex lock;
    std::map<HANDLE, text::Utf8Pieces> by_console;
};

HeldCharacters& held_characters() {
    static HeldCharacters held;
    return held;
}

DWORD write_wide(HANDLE console, std::wstring_view text) noexcept {
    while (!text.empty()) {
        std::size_t size = text.size() < kConsoleChunk ? text.size() : kConsoleChunk;
        // Never half of a surrogate pair at a chunk's end.
        if (size < text.size() && size > 1 && text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF)
            --size;
        DWORD put = 0;
        if (!::WriteConsoleW(console, text.data(), static_cast<DWORD>(size), &put, nullptr))
            return ::GetLastError();
        if (put == 0) return ERROR_WRITE_FAULT;
        text.remove_prefix(put);
    }
    return 0;
}

}  // namespace

bool is_console(HANDLE handle) noexcept {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

DWORD write_to_console(HANDLE console, std::string_view bytes) noexcept {
    try {
        HeldCharacters& held = held_characters();
        const std::lock_guard guard(held.lock);
        const std::string whole = held.by_console[console].whole_characters(bytes);
        return write_wide(console, wide_from_utf8(whole));
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace process
