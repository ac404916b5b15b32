#include "vorl/win32/errno_mapping.h"

#include <windows.h>

#include <cerrno>

namespace vorl {

int set_errno_from_win32(unsigned long code) {
    int value = 0;
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            value = ENOENT;
            break;
        // A sharing or lock violation keeps the system's own text, which says that another
        // program has the file open: no errno value says as much.
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_DELETE_PENDING:
            value = EACCES;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            value = EEXIST;
            break;
        case ERROR_DIR_NOT_EMPTY:
            value = ENOTEMPTY;
            break;
        case ERROR_DIRECTORY:
            value = ENOTDIR;
            break;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            value = EPIPE;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            value = ENOSPC;
            break;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            value = ENOMEM;
            break;
        case ERROR_INVALID_HANDLE:
            value = EBADF;
            break;
        case ERROR_TOO_MANY_OPEN_FILES:
            value = EMFILE;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            value = ENAMETOOLONG;
            break;
        case ERROR_NOT_SAME_DEVICE:
            value = EXDEV;
            break;
        case ERROR_INVALID_PARAMETER:
            value = EINVAL;
            break;
        default:
            value = -static_cast<int>(code);
            break;
    }
    errno = value;
    return value;
}

int set_errno_from_last_error() {
    return set_errno_from_win32(::GetLastError());
}

}  // namespace vorl
