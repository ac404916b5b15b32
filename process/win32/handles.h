#pragma once

// Windows only: the handles behind the process layer's descriptors and children, for the files
// of win32/: file_descriptor, subprocess_spawn, child_calls, child_streams, pipe_drain_loop and
// the watchdog.

#include <windows.h>

#include <string_view>
#include <utility>

#include "process/file_descriptor.h"
#include "process/process_id.h"
#include "process/result.h"

namespace process {

/// Owns one Win32 handle (null or INVALID_HANDLE_VALUE: none); closing never throws.
class OwnedHandle {
  public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) noexcept : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    HANDLE get() const noexcept { return handle_; }
    bool is_valid() const noexcept { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    /// Gives the handle up without closing it.
    [[nodiscard]] HANDLE release() noexcept { return std::exchange(handle_, nullptr); }
    void reset() noexcept {
        if (is_valid()) ::CloseHandle(handle_);
        handle_ = nullptr;
    }

  private:
    HANDLE handle_ = nullptr;
};

/// The handle behind the C runtime descriptor `fd`; INVALID_HANDLE_VALUE when it is closed.
HANDLE native_handle(int fd) noexcept;

/// A C runtime descriptor that owns `handle` from now on (closed here when none can be made).
Result<FileDescriptor> descriptor_owning(HANDLE handle, std::string_view action);

/// Hands a child that CreateProcessW has just started (suspended) to the table of children
/// that win32/child_calls.cpp keeps: its process handle, and the job object it was put in,
/// which ends it and everything it starts.
void adopt_child(ProcessId pid, OwnedHandle process, OwnedHandle job) noexcept;

/// Which way the bytes of a ChildPipe flow.
enum class PipeDirection { to_parent, to_child };

/// One pipe between this process and a child it is about to start, neither end inheritable.
/// This process's end is opened for overlapped I/O (so the loops that serve a child wait on
/// several pipes and a deadline at once); the child's end is synchronous, as programs expect
/// their standard handles, and is made inheritable only for the one CreateProcessW that passes
/// it (win32/subprocess_spawn.cpp).
struct ChildPipe {
    FileDescriptor parent;
    OwnedHandle child;
};
Result<ChildPipe> make_child_pipe(PipeDirection direction);

/// One overlapped read or write on a handle opened for overlapped I/O, with the event that is
/// set when it completes. Releasing it cancels what is still pending and waits for that.
class OverlappedTransfer {
  public:
    OverlappedTransfer();
    OverlappedTransfer(const OverlappedTransfer&) = delete;
    OverlappedTransfer& operator=(const OverlappedTransfer&) = delete;
    ~OverlappedTransfer();

    /// Starts reading at most `size` bytes into `buffer` (or writing `size` bytes of it), which
    /// must stay there until finish(). 0, or the system's error code (ERROR_BROKEN_PIPE: the
    /// pipe's other end is closed).
    DWORD start(HANDLE handle, bool write, void* buffer, DWORD size) noexcept;
    /// Whether a transfer is under way (started and not finished).
    bool pending() const noexcept { return handle_ != nullptr; }
    /// Set when the transfer under way has completed: what to wait on.
    HANDLE event() const noexcept { return event_.get(); }
    /// The result of the transfer under way, waiting for it: 0 and the bytes moved in `moved`,
    /// or the system's error code.
    DWORD finish(DWORD& moved) noexcept;
    /// Cancels the transfer under way and waits until the system lets go of its buffer: the
    /// bytes it moved before the cancel took hold, 0 when none.
    DWORD cancel() noexcept;

  private:
    OwnedHandle event_;
    OVERLAPPED overlapped_{};
    HANDLE handle_ = nullptr;
};

/// Whether a read that failed with `error` met the end of its stream: the writer closed the
/// pipe, or the file ended.
inline bool is_end_of_stream(DWORD error) noexcept {
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF;
}

}  // namespace process
