#pragma once

// Windows only: the user's own access list, which private folders are made with
// (private_folder.cpp), the children's pipes too (file_descriptor.cpp), and which a removal
// gives an entry that a tool locked (tree_removal.cpp); for the tests to read as well.

#include <windows.h>

namespace process {

/// The security attributes private folders are made with: an access list that lets in the user
/// alone (full access, passed on to files and folders made inside) and is protected from what the
/// parent passes on. Null when the user's SID cannot be read.
SECURITY_ATTRIBUTES* private_folder_attributes();

}  // namespace process
