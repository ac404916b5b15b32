#include <windows.h>
// Needs <windows.h> first.
#include <shellapi.h>

#include "process/command_arguments.h"
#include "process/win32/wide_text.h"

namespace process {

std::vector<std::string> command_arguments(int argc, const char* const* argv) {
    // The narrow argv holds the arguments in the ANSI code page, which loses every letter it
    // cannot show; the wide command line holds them whole, split by the same rules.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        if (argc <= 1) return {};
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(utf8_from_wide(wide[i]));
    ::LocalFree(wide);
    return args;
}

}  // namespace process
