#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace text {

// A Windows program receives one command line, not a list of arguments; the C runtime of the
// started program splits it again. These build the line that the C runtime's rules split back
// into exactly the arguments given, byte for byte, in UTF-8 (the wide API gets it converted in
// one place, with the rest of the text that crosses to Windows). Pure text: built and tested on
// every system.

/// `arg` as the C runtime reads one argument: unchanged when it has no space, tab, line break or
/// quote and is not empty; else in quotes, with each quote and each run of backslashes before a
/// quote or the closing quote escaped.
std::string quote_windows_argument(std::string_view arg);

/// The command line of `program` (in quotes: the C runtime reads the program's name up to the
/// next quote, with no escapes; a Windows path holds no quote) followed by `args`.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

/// Why a command cannot be passed to a batch file safely.
struct UnsafeBatchArgument {
    std::string reason;  ///< "... cannot be passed to a batch file: ..."
};

/// `path` as Windows resolves its end: unless it ends in a separator, its trailing dots and
/// spaces are dropped (`run.bat. .` names `run.bat`), as GetFullPathNameW and the loader do.
std::string_view windows_resolved_end(std::string_view path);

/// Whether `program` names a batch file (.bat or .cmd, in any case, read from the name as
/// Windows resolves it, so `run.BAT. ` is one): Windows starts those only through cmd.exe.
bool is_batch_file(std::string_view program);

/// The command line that has `cmd` (the path of cmd.exe) run the batch file `program` with
/// `args`: `cmd /d /e:on /v:off /s /c ""program" "arg" ..."`, with AutoRun commands and delayed
/// expansion off and every argument quoted, so cmd.exe's operators (& | < > ( ) ^) stay text.
/// cmd.exe has no escape that keeps a quote, a % or a line break intact inside quotes: an
/// argument (or a program path) holding one is refused, never changed.
std::variant<std::string, UnsafeBatchArgument> batch_command_line(
    std::string_view cmd, std::string_view program, const std::vector<std::string>& args);

}  // namespace text
