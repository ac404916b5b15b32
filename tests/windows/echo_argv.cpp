// Writes each argument it was given, as the C runtime split its command line, to standard
// output in UTF-8, each followed by a NUL: what the command-line table compares.

#include <windows.h>

#include <string>

#include "process/win32/wide_text.h"

int wmain(int argc, wchar_t** argv) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        out += process::utf8_from_wide(argv[i]);
        out += '\0';
    }
    DWORD written = 0;
    const BOOL ok = ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), out.data(),
                                static_cast<DWORD>(out.size()), &written, nullptr);
    return ok && written == out.size() ? 0 : 1;
}
