#pragma once

// What the contract's tests need of the system beyond the process layer, to set a row up and to
// look at what it left: scratch folders with awkward names, variables set for a test's time,
// whether a process is gone, the helper programs beside the test program, a program run to its
// end, read-only entries and links. One file per family implements its system's part
// (probe_posix.cpp, probe_win32.cpp), probe.cpp the rest, so that the tests themselves are
// written once.

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/process_id.h"

namespace contract {

/// A UTF-8 path as the system's path type, and back: the form the process layer takes.
std::filesystem::path path_of(std::string_view utf8);
std::string utf8_of(const std::filesystem::path& path);

/// A folder of its own under the system's temporary folder, named `utf8_name` and a random
/// suffix (the tests of one table may run at once, each in a process of its own), made for a
/// test and removed after it.

/// " " and six random hex digits.
std::string unique_suffix();

class ScratchFolder {
  public:
    explicit ScratchFolder(std::string_view utf8_name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    /// `name` (UTF-8) inside the folder.
    std::filesystem::path operator/(std::string_view name) const { return path_ / path_of(name); }

  private:
    std::filesystem::path path_;
};

/// Sets the variable `name` of this process to `value` (or unsets it: nullopt) for its
/// lifetime, then puts back what was there.
class ScopedVariable {
  public:
    ScopedVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

/// Sets or unsets a variable of this process for good.
void set_variable(const std::string& name, const std::optional<std::string>& value);

/// Whether the process `id` has ended, waiting up to `wait` for it (a process that is reaped,
/// or a zombie on POSIX, has ended).
bool process_gone(process::ProcessId id,
                  std::chrono::milliseconds wait = std::chrono::milliseconds(0));

/// The helper program `stem` (without ".exe") in the folder of the running test program.
std::string beside_this_program(std::string_view stem);

/// Whether this runs under Wine rather than Windows, for the rows of what Wine does otherwise.
bool under_wine();

/// What a program wrote to its standard output and error (together) until it and everything
/// holding them ended, and its exit code; `error` says why it could not run. It starts on no
/// input, outside the process layer, so that the layer's own state in this test program (its
/// children, its stopping state) is not the helper's business.
struct ProgramRun {
    std::string out;
    unsigned long exit_code = 0;
    std::string error;
};
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args);

/// Makes `path` read-only as a tool would: the read-only attribute on Windows; mode 0500 for a
/// folder, 0400 for a file, on POSIX.
void make_read_only(const std::filesystem::path& path);

/// Undoes make_read_only, so that the entry can be removed.
void make_writable(const std::filesystem::path& path);

/// Makes `link` a link to the folder `target`: a symbolic link, or on Windows, where those need
/// a privilege, a junction. False when the system made neither.
bool make_folder_link(const std::filesystem::path& link, const std::filesystem::path& target);

/// Makes `link` a symbolic link to the file `target` (on Windows without a privilege where
/// Developer Mode allows it). False when the system would not.
bool make_file_link(const std::filesystem::path& link, const std::filesystem::path& target);

#ifdef _WIN32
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

/// Makes `link` a junction to the folder `target` (a full path), as `mklink /J` does: it needs
/// no privilege, where a symbolic link needs Developer Mode or an administrator. False when it
/// cannot, with the last error set.
bool make_junction(const std::filesystem::path& link, const std::filesystem::path& target);

/// Starts `program` with the command line `command_line` as it is, as run_program does.
ProgramRun run_command_line(const std::string& program, const std::string& command_line);
#endif

}  // namespace contract
