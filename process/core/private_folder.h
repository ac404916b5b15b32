#pragma once

#include <string>

namespace process {

/// Whether anything is at `path`, a dangling link included.
bool something_at(const std::string& path) noexcept;

/// Makes the folder `path` (its parent must exist) for its owner alone (mode 0700; on Windows an
/// access list that lets in the user alone, passed on to what is made inside and protected from
/// the parent's); 0, or the system's error code (os_error.h) of the failure.
int make_private_folder(const std::string& path) noexcept;

/// Removes the empty folder `path`; 0, or the system's error code of the failure.
int remove_empty_folder(const std::string& path) noexcept;

}  // namespace process
