#pragma once

#include <string>

namespace process {

/// Removes `path` and everything under it; 0 when nothing is left, else the system's error code
/// (os_error.h) of the first step that failed. Never follows a symbolic link (on Windows any
/// reparse point that stands for another name, junctions included; other reparse points, such
/// as cloud placeholders, are ordinary entries): a link anywhere in the tree, the top included,
/// is removed as a link and what it points to is left untouched, even when a folder is swapped
/// for one meanwhile (Windows descends through handles, never by path). Folders the caller owns
/// but may not enter or change (mode 000, say; on Windows an access list that locks them) are
/// made accessible before they are emptied, and read-only files and folders (Windows) are made
/// writable. A tree that something keeps filling is
/// retried a few times before giving up. On Windows paths may pass 260 characters, and what
/// others hold for a moment (a file a virus scanner opened without delete sharing, a deletion
/// that waits for the file's last handle, a folder refilled meanwhile) is retried for about a
/// second in all.
int remove_tree(const std::string& path) noexcept;

}  // namespace process
