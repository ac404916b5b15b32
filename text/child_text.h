#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace text {

// A Windows program gets its command line and environment as UTF-16 strings ended by a NUL, and
// an environment entry is split at its first "=". A POSIX program gets bytes ended by a NUL, and
// its entries are split at the first "=" too. What cannot cross unchanged is refused before a
// start, never changed on the way. Pure text: built and tested on every system.

/// Why `text` (a program's path, an argument, a variable's value) would not reach a Windows
/// program as it is: "it is not valid UTF-8" (the wide API would get U+FFFD in its place) or
/// "it holds a NUL" (the string would end there); empty when it would.
std::string windows_text_problem(std::string_view text);

/// Why `name` cannot name a variable of a Windows program's environment: "it is empty", "it
/// holds a \"=\"" (the entry would be split there), or what windows_text_problem finds; empty
/// when it can.
std::string windows_variable_name_problem(std::string_view name);

/// Environment changes in order: a value to set, or none to remove the variable.
using VariableChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

/// Why the command `program` `args` with the environment changes `env` would not reach a
/// Windows program as given, naming the part: "the program's path ...", "argument N ..." (N
/// counted from 1) or "variable NAME ..."; none when it would.
std::optional<std::string> windows_command_problem(std::string_view program,
                                                   const std::vector<std::string>& args,
                                                   const VariableChanges& env);

/// The same for a POSIX program, which takes any bytes but a NUL: "argument N cannot be passed
/// to a program: it holds a NUL", "variable NAME ...: its name is empty"; none when it would.
std::optional<std::string> posix_command_problem(std::string_view program,
                                                 const std::vector<std::string>& args,
                                                 const VariableChanges& env);

}  // namespace text
