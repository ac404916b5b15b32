#pragma once

#include <string>
#include <string_view>

namespace report {

/// Writes `text` to the file `path` whole or not at all (a new file beside it, renamed over
/// it), or to standard output when `path` is empty. Throws InputError with the system's reason
/// when it cannot.
void write_output(const std::string& path, std::string_view text);

}  // namespace report
