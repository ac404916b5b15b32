#pragma once

#include <string>

namespace process {

/// Records the name this program was started by (its argv[0]) for systems that cannot tell a
/// program its own path. Call it first thing in main, before anything changes the working
/// directory.
void note_invoked_name(const char* argv0) noexcept;

/// The absolute path of the running program's executable: as the system tells it (Linux), or
/// else the noted argv[0] resolved against the starting folder or PATH as a shell would have
/// found it. Empty when neither tells.
std::string running_executable();

}  // namespace process
