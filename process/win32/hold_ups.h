#pragma once

// Windows only: what others hold for a moment, for the tasks that wait it out (win32/
// tree_removal, win32/whole_file).

#include <windows.h>

#include <chrono>

namespace process {

/// How long one task (a tree's removal, a file's replacement) waits, in all, for entries that
/// others hold for a moment: virus scanners and indexers open each new file without
/// FILE_SHARE_DELETE, a process that was just ended closes its files a moment later, and a file
/// whose deletion waits for its last handle keeps its folder from being removed meanwhile.
inline constexpr std::chrono::seconds kHoldUpsWaitedFor(1);

/// Whether the Win32 error `error` may be a hold-up that ends by itself.
inline bool held_up(int error) {
    // ERROR_ACCESS_DENIED is also what opening an entry whose deletion is pending gives, and
    // what renaming over a file that another holds without delete sharing gives.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_DELETE_PENDING ||
           error == ERROR_DIR_NOT_EMPTY;
}

}  // namespace process
