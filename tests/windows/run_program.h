#pragma once

// What the Windows tests share: a scratch folder, and starting a program of theirs and reading
// what it wrote.

#include <windows.h>

#include <filesystem>
#include <string>

namespace windows_tests {

/// Closes a handle when it goes.
struct Handle {
    HANDLE value = nullptr;
    Handle() = default;
    explicit Handle(HANDLE h) : value(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    void close() {
        if (value != nullptr && value != INVALID_HANDLE_VALUE) ::CloseHandle(value);
        value = nullptr;
    }
};

/// A folder `name` of its own under the temporary folder, made empty for a test and removed
/// after it.
class ScratchFolder {
  public:
    explicit ScratchFolder(const wchar_t* name)
        : path_(std::filesystem::temp_directory_path() / name) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Whether this runs under Wine rather than Windows (its ntdll has wine_get_version), for the
/// rows of what Wine does otherwise, which docs/development.md names.
bool under_wine();

/// The file `name` in the folder of the running test program, as the UTF-8 path the process
/// layer takes.
std::string beside_this_program(const wchar_t* name);

/// What a program wrote to its standard output and error (one pipe for both) until it and
/// everything holding the pipe ended, and its exit code; `error` says why it could not run.
struct ProgramRun {
    std::string out;
    DWORD exit_code = 0;
    std::string error;
};

/// Starts `application` with `command_line` (UTF-8) and waits for its end.
ProgramRun run_program(const std::string& application, const std::string& command_line);

}  // namespace windows_tests
