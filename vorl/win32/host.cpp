#include <windows.h>
// Needs <windows.h> first.
#include <shellapi.h>

#include <cstring>

#include "vorl/host.h"
#include "vorl/win32/wide_text.h"

namespace vorl {

void prepare_process() {
    // A command-line tool run by scripts and CI must never wait for someone to close a dialog.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> command_line_arguments(int, char**) {
    // The narrow argv holds the arguments in the ANSI code page, which loses what it cannot
    // show; the wide command line holds them whole.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(utf8_from_wide(wide[i]));
    ::LocalFree(wide);
    return args;
}

// The process layer keeps its own copy of this (process/win32/environment.cpp): the tool stands
// apart from the suite's rooms on purpose, as any tool the suite judges does, so that no fault
// of a helper they shared could make the suite and the tool agree.
std::optional<std::string> environment_variable(const std::string& name) {
    const std::wstring wide_name = wide_from_utf8(name);
    std::wstring value(256, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                       static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        // Too small: the length returned counts the terminating zero.
        if (length < value.size()) {
            value.resize(length);
            return utf8_from_wide(value);
        }
        value.resize(length);
    }
}

std::vector<std::string> home_variables() {
    return {"HOME", "USERPROFILE"};
}

std::filesystem::path file_system_path(const std::filesystem::path& path) {
    const std::wstring& given = path.native();
    if (given.starts_with(LR"(\\?\)") || given.starts_with(LR"(\\.\)")) return path;
    const DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    if (full.starts_with(LR"(\\)")) return std::filesystem::path(LR"(\\?\UNC\)" + full.substr(2));
    return std::filesystem::path(LR"(\\?\)" + full);
}

std::string describe_system_error(int code) {
    if (code >= 0) return std::strerror(code);
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(-code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string described = length ? utf8_from_wide(std::wstring_view(text, length))
                                   : "Windows error " + std::to_string(-code);
    ::LocalFree(text);
    // System messages end with ".\r\n"; the tool's own texts have no end of their own.
    while (!described.empty() && (described.back() == '\n' || described.back() == '\r' ||
                                  described.back() == '.' || described.back() == ' ')) {
        described.pop_back();
    }
    return described;
}

}  // namespace vorl
