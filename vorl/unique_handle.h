#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace vorl {

#ifdef _WIN32
/// A Win32 HANDLE, kept as void* so that no caller needs <windows.h>. Calls that fail with
/// INVALID_HANDLE_VALUE are turned into no_handle where the handle is made.
using NativeHandle = void*;
/// The value of a handle that is not open.
inline constexpr NativeHandle no_handle = nullptr;
#else
/// A POSIX file descriptor.
using NativeHandle = int;
/// The value of a descriptor that is not open.
inline constexpr NativeHandle no_handle = -1;
#endif

/// Owns one open file descriptor or handle; no_handle means closed. Move-only; closing never
/// throws.
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(NativeHandle handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, no_handle)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, no_handle);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    /// The handle, still owned by this object.
    NativeHandle get() const noexcept { return handle_; }
    /// True unless closed.
    bool is_open() const noexcept { return handle_ != no_handle; }
    /// Closes the handle now.
    void reset() noexcept;

  private:
    NativeHandle handle_ = no_handle;
};

/// The process's standard streams; not owned, never closed.
NativeHandle standard_input();
NativeHandle standard_output();
NativeHandle standard_error();

/// The bytes one read of a copy moves at most: a file copied or a message body spooled goes
/// through a buffer of this size.
inline constexpr std::size_t chunk_bytes = std::size_t{64} * 1024;

/// Reads up to `size` bytes from the current position: the count read, 0 at the end, or -1
/// with errno set.
long long read_some(NativeHandle handle, char* buffer, std::size_t size);

/// Reads up to `size` bytes from `offset` of a file: the count read, 0 at the end, or -1 with
/// errno set.
long long read_at(NativeHandle handle, char* buffer, std::size_t size, std::uint64_t offset);

/// Writes every byte of `bytes`; false with errno set on failure.
bool write_fully(NativeHandle handle, std::string_view bytes);

}  // namespace vorl
