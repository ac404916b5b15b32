#include <windows.h>
// Needs <windows.h> first.
#include <winioctl.h>

#include <algorithm>
#include <thread>

#include "process/executable_path.h"
#include "tests/process/probe.h"
#include "text/utf16.h"
#include "text/windows_command_line.h"

namespace contract {

namespace fs = std::filesystem;

namespace {

std::wstring wide(std::string_view utf8) {
    const std::u16string units = text::utf16_from_utf8(utf8);
    return {units.begin(), units.end()};
}

}  // namespace

bool make_junction(const fs::path& link, const fs::path& target) {
    if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
    const Handle folder(::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr));
    if (folder.value == INVALID_HANDLE_VALUE) return false;
    // The mount point form of a reparse buffer (ntifs.h, which MinGW-w64 leaves out): the
    // target's NT path and its shown form, each ended by a NUL.
    const std::wstring nt_target = L"\\??\\" + target.wstring();
    const std::wstring shown = target.wstring();
    const auto names = static_cast<WORD>((nt_target.size() + shown.size() + 2) * sizeof(wchar_t));
    std::vector<char> buffer(8 + 8 + names);
    auto* header = reinterpret_cast<DWORD*>(buffer.data());
    header[0] = IO_REPARSE_TAG_MOUNT_POINT;
    reinterpret_cast<WORD*>(buffer.data())[2] = static_cast<WORD>(8 + names);  // data length
    auto* offsets = reinterpret_cast<WORD*>(buffer.data() + 8);
    offsets[0] = 0;                                                            // substitute
    offsets[1] = static_cast<WORD>(nt_target.size() * sizeof(wchar_t));        // its length
    offsets[2] = static_cast<WORD>((nt_target.size() + 1) * sizeof(wchar_t));  // print name
    offsets[3] = static_cast<WORD>(shown.size() * sizeof(wchar_t));
    auto* path_buffer = reinterpret_cast<wchar_t*>(buffer.data() + 16);
    std::copy(nt_target.begin(), nt_target.end(), path_buffer);
    std::copy(shown.begin(), shown.end(), path_buffer + nt_target.size() + 1);
    DWORD returned = 0;
    return ::DeviceIoControl(folder.value, FSCTL_SET_REPARSE_POINT, buffer.data(),
                             static_cast<DWORD>(buffer.size()), nullptr, 0, &returned,
                             nullptr) != 0;
}

fs::path path_of(std::string_view utf8) {
    return fs::path(wide(utf8));
}

std::string utf8_of(const fs::path& path) {
    return text::utf8_from_utf16(path.u16string());
}

void set_variable(const std::string& name, const std::optional<std::string>& value) {
    ::SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
}

bool process_gone(process::ProcessId id, std::chrono::milliseconds wait) {
    const Handle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id)));
    if (process.value == nullptr) return true;
    return ::WaitForSingleObject(process.value, static_cast<DWORD>(wait.count())) == WAIT_OBJECT_0;
}

std::string beside_this_program(std::string_view stem) {
    return utf8_of(path_of(process::running_executable()).parent_path() /
                   path_of(std::string(stem) + ".exe"));
}

bool under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args) {
    return run_command_line(program, text::windows_command_line(program, args));
}

ProgramRun run_command_line(const std::string& program, const std::string& command_line) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return {"", 0, "CreatePipe failed"};
    const Handle reader(read_end);
    Handle writer(write_end);
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    std::wstring line = wide(command_line);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
        return {"", 0, "CreateProcessW failed: " + std::to_string(::GetLastError())};
    }
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    writer.close();
    ProgramRun run;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
        run.out.append(buffer, got);
    ::WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(started.hProcess, &code);
    run.exit_code = code;
    return run;
}

void make_writable(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

void make_read_only(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    ::SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

bool make_folder_link(const fs::path& link, const fs::path& target) {
    return ::CreateSymbolicLinkW(
               link.c_str(), target.c_str(),
               SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
           make_junction(link, target);
}

bool make_file_link(const fs::path& link, const fs::path& target) {
    return ::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
}

}  // namespace contract
