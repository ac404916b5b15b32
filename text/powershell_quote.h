#pragma once

#include <string>
#include <string_view>

namespace text {

// Quoting for a line that PowerShell runs as it stands, Windows PowerShell 5.1 and PowerShell 7
// alike: the shell of Windows Terminal and of CI runners on Windows. Pure text, in UTF-8 (text
// that is not valid UTF-8 is shown with U+FFFD, as Windows carries no such text to a program):
// built and tested on every system.

/// `text` as one PowerShell string that reads back as the same characters: in single quotes,
/// with each character PowerShell takes as a single quote (' and the typographic U+2018,
/// U+2019, U+201A, U+201B) doubled. Text holding a control character (C0, DEL or C1) becomes an
/// expression that joins the quoted parts and the character codes, so that the line stays one
/// line and nothing reaches a terminal: ('a' + [char]0x0A + 'b').
std::string powershell_quote(std::string_view text);

/// `arg` as one argument of a native program on a PowerShell command line: bare when it is a
/// word PowerShell passes as it stands (an ASCII letter, then letters, digits, '_', '.' and
/// '-'; or one or two '-', a letter, then letters, digits, '_' and '-'), else as
/// powershell_quote: a bare word that starts with a digit may be read as a number ("1kb",
/// "0x10"), a '.' or ':' in a word after '-' splits it. "--%", PowerShell's stop-parsing token,
/// is taken as that token in any quotes, so it is written as the array @('--%'), whose one
/// element PowerShell passes as it is.
std::string powershell_argument(std::string_view arg);

/// `name` as PowerShell names the environment variable: $env:NAME, or ${env:NAME} with '{',
/// '}' and '`' escaped by a backtick when the name is more than letters, digits and '_'.
std::string powershell_environment_variable(std::string_view name);

/// Whether every PowerShell hands `arg` to a native program as it is. Windows PowerShell 5.1
/// and PowerShell 7.0 to 7.2 (whose default is the same "Legacy" passing) drop an empty
/// argument and pass a double quote without an escape, so that the program's C runtime takes it
/// as quoting. 5.1 also leaves the backslashes at the end of an argument it puts in quotes (it
/// holds white space) as they are, so that the last one escapes the closing quote; every 7.x
/// doubles them. PowerShell 7.3 and later pass empty arguments and quotes as they are too, but
/// not to a batch file, which they still give empty arguments and quotes the Legacy way.
bool windows_powershell_passes(std::string_view arg);

}  // namespace text
