#pragma once

#include <string>

namespace process {

/// The system's folder for temporary files: on POSIX systems TMPDIR when it is set and not
/// empty, else "/tmp"; on Windows the folder GetTempPathW names (from TMP, else TEMP, else
/// USERPROFILE, else the Windows folder), with its long names in place of 8.3 short ones and
/// without its closing backslash.
std::string temporary_folder();

/// The environment variables temporary_folder reads, as help text names them: "TMPDIR" on POSIX
/// systems, "TMP, TEMP" on Windows.
const char* temporary_folder_variables() noexcept;

}  // namespace process
