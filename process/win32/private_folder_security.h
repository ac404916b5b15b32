#pragma once

// Windows only: what private folders are made with (private_folder.cpp), for the tests to read.

#include <windows.h>

namespace process {

/// The security attributes private folders are made with: an access list that lets in the user
/// alone (full access, passed on to files and folders made inside) and is protected from what the
/// parent passes on. Null when the user's SID cannot be read.
SECURITY_ATTRIBUTES* private_folder_attributes();

}  // namespace process
