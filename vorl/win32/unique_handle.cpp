#include "vorl/unique_handle.h"

#include <windows.h>

#include <algorithm>

#include "vorl/win32/errno_mapping.h"

namespace vorl {

namespace {

/// The most one ReadFile or WriteFile call moves: their sizes are 32-bit.
constexpr std::size_t max_transfer = 1u << 30;

/// A standard handle, no_handle when the process has none.
NativeHandle standard_handle(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? no_handle : handle;
}

}  // namespace

void UniqueHandle::reset() noexcept {
    if (handle_ != no_handle) {
        ::CloseHandle(handle_);
        handle_ = no_handle;
    }
}

NativeHandle standard_input() {
    return standard_handle(STD_INPUT_HANDLE);
}

NativeHandle standard_output() {
    return standard_handle(STD_OUTPUT_HANDLE);
}

NativeHandle standard_error() {
    return standard_handle(STD_ERROR_HANDLE);
}

long long read_some(NativeHandle handle, char* buffer, std::size_t size) {
    DWORD done = 0;
    if (::ReadFile(handle, buffer, static_cast<DWORD>(std::min(size, max_transfer)), &done,
                   nullptr)) {
        return done;
    }
    // A pipe whose writer has closed it has reached its end.
    const DWORD error = ::GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    set_errno_from_win32(error);
    return -1;
}

long long read_at(NativeHandle handle, char* buffer, std::size_t size, std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    if (::ReadFile(handle, buffer, static_cast<DWORD>(std::min(size, max_transfer)), &done, &at)) {
        return done;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    set_errno_from_win32(error);
    return -1;
}

bool write_fully(NativeHandle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD done = 0;
        if (!::WriteFile(handle, bytes.data(),
                         static_cast<DWORD>(std::min(bytes.size(), max_transfer)), &done,
                         nullptr)) {
            set_errno_from_last_error();
            return false;
        }
        bytes.remove_prefix(done);
    }
    return true;
}

}  // namespace vorl
