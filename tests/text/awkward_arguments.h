#pragma once

#include <string>
#include <vector>

namespace support {

/// Arguments that a Windows command line must carry byte for byte: empty ones, blanks, quotes,
/// backslashes before a quote and at the end, cmd.exe's operators and non-ASCII letters.
inline const std::vector<std::string> kAwkward = {

    "",
    "plain",
    "two words",
    "tab\there",
    "line\nbreak",
    "quote\"inside",
    "\"",
    "\"\"",
    "\\",
    "trailing backslash\\",
    "trailing\\",
    "\\\\server\\share\\",
    "C:\\Program Files\\vorl's tool\\",
    "back\\\\\"quote",
    "back\\\"",
    "  leading and trailing  ",
    "%PATH% & | < > ( ) ^ !x!",
    "Zoë Ångström/日本語",
};

}  // namespace support
