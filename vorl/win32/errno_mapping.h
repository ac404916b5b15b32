#pragma once

// Windows only: where a Win32 error becomes the errno value the rest of the tool tests.

namespace vorl {

/// Sets errno for the Win32 error `code` and returns it: the errno value with the same meaning
/// (ERROR_FILE_NOT_FOUND is ENOENT, ERROR_ACCESS_DENIED is EACCES, ...) where there is one,
/// else -code, which describe_system_error turns back into the system's own text.
int set_errno_from_win32(unsigned long code);

/// set_errno_from_win32 of the calling thread's last Win32 error.
int set_errno_from_last_error();

}  // namespace vorl
