// Writes to its standard output the output code page of a console of its own, set to 437 first
// as a Western console's usually is, around Utf8ConsoleOutput: "name=page" a line, for
//   untouched         while one lives and neither standard output nor error is a console
//   during            while one lives and the standard error is the console
//   after             when it has gone
//   inner_gone        when a second one, made while the first lives, has gone
//   restored_at_once  after restore_console_output() while one lives
//   after_restored    when that one has gone too
// or "no console: CODE" when it cannot have one.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "process/standard_streams.h"

namespace {

std::string page(const char* name) {
    return std::string(name) + "=" + std::to_string(::GetConsoleOutputCP()) + "\n";
}

HANDLE open_console() {
    return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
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
        {
            const process::Utf8ConsoleOutput utf8;
            report += page("untouched");
        }
        const int standard_error = ::_dup(2);
        ::_dup2(::_open_osfhandle(reinterpret_cast<intptr_t>(console), _O_BINARY), 2);
        {
            const process::Utf8ConsoleOutput utf8;
            report += page("during");
            { const process::Utf8ConsoleOutput inner; }
            report += page("inner_gone");
        }
        report += page("after");
        {
            const process::Utf8ConsoleOutput utf8;
            process::Utf8ConsoleOutput::restore_console_output();
            report += page("restored_at_once");
            ::SetConsoleOutputCP(850);  // as if someone else changed it meanwhile
        }
        report += page("after_restored");
        ::_dup2(standard_error, 2);
    }
    DWORD put = 0;
    ::WriteFile(out, report.data(), static_cast<DWORD>(report.size()), &put, nullptr);
    return 0;
}
