#include "process/file_descriptor.h"

#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "process/win32/console_text.h"
#include "process/win32/handles.h"
#include "process/win32/private_folder_security.h"
#include "process/win32/wide_text.h"

namespace process {
namespace {

/// The bytes one ReadFile or WriteFile moves at most: DWORD counts.
constexpr std::size_t kMaxTransfer = 1u << 30;

DWORD transfer_size(std::size_t size) {
    return static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
}

/// One read or write that returns when it is done, whether `handle` was opened for overlapped
/// I/O (this process's ends of a child's pipes) or not. Only pipes are opened overlapped here;
/// a file or a console gets the plain call (an OVERLAPPED would set a file's offset).
DWORD transfer_now(HANDLE handle, bool write, void* buffer, DWORD size, DWORD& moved) {
    moved = 0;
    if (::GetFileType(handle) != FILE_TYPE_PIPE) {
        const BOOL ok = write ? ::WriteFile(handle, buffer, size, &moved, nullptr)
                              : ::ReadFile(handle, buffer, size, &moved, nullptr);
        return ok ? 0 : ::GetLastError();
    }
    OverlappedTransfer transfer;
    if (const DWORD error = transfer.start(handle, write, buffer, size); error != 0) return error;
    return transfer.finish(moved);
}

/// How many names a pipe tries before it gives up: each is taken only by another process that
/// guessed 64 random bits.
constexpr int kPipeNameAttempts = 8;

/// A name for a new pipe: this process's id and 64 random bits.
Result<std::wstring> random_pipe_name() {
    std::uint64_t random = 0;
    const NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&random),
                                              sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
        char code[11];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
        return IoError{"cannot create pipe: no random name for it (status " + std::string(code) +
                       ")"};
    }
    wchar_t hex[17];
    std::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(random));
    return L"\\\\.\\pipe\\child-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + hex;
}

std::string describe(int fd) {
    return "file descriptor " + std::to_string(fd);
}

}  // namespace

HANDLE native_handle(int fd) noexcept {
    if (fd < 0) return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

Result<FileDescriptor> descriptor_owning(HANDLE handle, std::string_view action) {
    // Binary: nothing of the C runtime's text mode ever sees these bytes, but say so anyway.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return os_error(action, ERROR_TOO_MANY_OPEN_FILES);
    }
    return FileDescriptor(fd);
}

Result<ChildPipe> make_child_pipe(PipeDirection direction) {
    // An anonymous pipe cannot be read overlapped: a named pipe with one instance, whose client
    // end is opened at once by this process. Its name has a random part, so that no other
    // process can take it first (and so make every start fail); should one be taken all the
    // same, another name is drawn. The pipe gets the private folders' access list, the user's
    // alone: the default one lets every local user open a pipe's name and read, and only real
    // Windows (Wine keeps no access lists) shows that.
    const bool to_parent = direction == PipeDirection::to_parent;
    OwnedHandle server;
    std::wstring name;
    for (int attempt = 0; !server.is_valid(); ++attempt) {
        auto drawn = random_pipe_name();
        if (!drawn.ok()) return drawn.error();
        name = std::move(drawn.value());
        server = OwnedHandle(::CreateNamedPipeW(
            name.c_str(),
            (to_parent ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND) | FILE_FLAG_OVERLAPPED |
                FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536,
            65536, 0, private_folder_attributes()));
        const DWORD error = server.is_valid() ? 0 : ::GetLastError();
        // A name in use fails as access denied (FILE_FLAG_FIRST_PIPE_INSTANCE) or busy.
        const bool taken = error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY;
        if (error != 0 && (!taken || attempt + 1 == kPipeNameAttempts))
            return os_error("create pipe", static_cast<int>(error));
    }
    // The child's end with the attribute rights that CreatePipe gives its ends: runtimes that
    // query or set the state of their standard handles (GetNamedPipeHandleState,
    // SetNamedPipeHandleState) fail without them.
    const DWORD child_access =
        to_parent ? GENERIC_WRITE | FILE_READ_ATTRIBUTES : GENERIC_READ | FILE_WRITE_ATTRIBUTES;
    OwnedHandle client(::CreateFileW(name.c_str(), child_access, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!client.is_valid()) return os_error("create pipe", static_cast<int>(::GetLastError()));
    Result<FileDescriptor> parent = descriptor_owning(server.get(), "create pipe");
    static_cast<void>(server.release());
    if (!parent.ok()) return parent.error();
    return ChildPipe{std::move(parent.value()), std::move(client)};
}

void FileDescriptor::close() noexcept {
    if (fd_ >= 0) ::_close(std::exchange(fd_, -1));
}

Result<std::pair<FileDescriptor, FileDescriptor>> FileDescriptor::pipe() {
    auto made = make_child_pipe(PipeDirection::to_parent);
    if (!made.ok()) return made.error();
    HANDLE write_end = made.value().child.get();
    Result<FileDescriptor> writer = descriptor_owning(write_end, "create pipe");
    static_cast<void>(made.value().child.release());
    if (!writer.ok()) return writer.error();
    return std::pair{std::move(made.value().parent), std::move(writer.value())};
}

Result<FileDescriptor> FileDescriptor::open_for_writing(const std::string& path, Existing existing,
                                                        unsigned, std::string_view action) {
    // Windows has no permission bits to give: a new file gets its folder's access rules.
    HANDLE file = ::CreateFileW(wide_from_utf8(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                existing == Existing::discard ? CREATE_ALWAYS : OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return os_error(std::string(action), static_cast<int>(::GetLastError()));
    }
    return descriptor_owning(file, action);
}

Result<FileDescriptor> FileDescriptor::duplicate() const {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), native_handle(fd_), ::GetCurrentProcess(), &copy,
                           0, FALSE, DUPLICATE_SAME_ACCESS)) {
        return os_error("duplicate " + describe(fd_), static_cast<int>(::GetLastError()));
    }
    return descriptor_owning(copy, "duplicate " + describe(fd_));
}

Result<std::string> FileDescriptor::read_all() const {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        Result<std::size_t> got = read_some(buffer, sizeof buffer);
        if (!got.ok()) return got.error();
        if (got.value() == 0) return bytes;
        bytes.append(buffer, got.value());
    }
}

Result<std::size_t> FileDescriptor::read_some(char* buffer, std::size_t size) const {
    DWORD got = 0;
    const DWORD error = transfer_now(native_handle(fd_), false, buffer, transfer_size(size), got);
    if (error == 0 || is_end_of_stream(error)) return std::size_t{got};
    return os_error("read " + describe(fd_), static_cast<int>(error));
}

Result<Done> FileDescriptor::write_all(std::string_view bytes) const {
    const int error = process::write_all(fd_, bytes);
    if (error != 0) return os_error("write " + describe(fd_), error);
    return Done{};
}

Result<std::size_t> FileDescriptor::write_some(std::string_view bytes) const {
    DWORD put = 0;
    const DWORD error = transfer_now(native_handle(fd_), true, const_cast<char*>(bytes.data()),
                                     transfer_size(bytes.size()), put);
    if (error != 0) return os_error("write " + describe(fd_), static_cast<int>(error));
    return std::size_t{put};
}

Result<Done> FileDescriptor::set_nonblocking() const {
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (!::SetNamedPipeHandleState(native_handle(fd_), &mode, nullptr, nullptr)) {
        return os_error("make " + describe(fd_) + " non-blocking",
                        static_cast<int>(::GetLastError()));
    }
    return Done{};
}

int write_all(int fd, std::string_view bytes) noexcept {
    const HANDLE handle = native_handle(fd);
    if (handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    if (is_console(handle)) return static_cast<int>(write_to_console(handle, bytes));
    while (!bytes.empty()) {
        DWORD put = 0;
        const DWORD error = transfer_now(handle, true, const_cast<char*>(bytes.data()),
                                         transfer_size(bytes.size()), put);
        if (error != 0) return static_cast<int>(error);
        bytes.remove_prefix(put);
    }
    return 0;
}

OverlappedTransfer::OverlappedTransfer() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

OverlappedTransfer::~OverlappedTransfer() {
    cancel();
}

DWORD OverlappedTransfer::start(HANDLE handle, bool write, void* buffer, DWORD size) noexcept {
    if (!event_.is_valid()) return ERROR_NOT_ENOUGH_MEMORY;
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    ::ResetEvent(event_.get());
    const BOOL done = write ? ::WriteFile(handle, buffer, size, nullptr, &overlapped_)
                            : ::ReadFile(handle, buffer, size, nullptr, &overlapped_);
    if (!done) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_IO_PENDING) return error;
    }
    // Done at once or later: either way the event is set and finish() collects the result.
    handle_ = handle;
    return 0;
}

DWORD OverlappedTransfer::finish(DWORD& moved) noexcept {
    moved = 0;
    if (handle_ == nullptr) return ERROR_INVALID_HANDLE;
    const BOOL ok = ::GetOverlappedResult(handle_, &overlapped_, &moved, TRUE);
    handle_ = nullptr;
    return ok ? 0 : ::GetLastError();
}

DWORD OverlappedTransfer::cancel() noexcept {
    if (handle_ == nullptr) return 0;
    ::CancelIoEx(handle_, &overlapped_);
    DWORD moved = 0;
    return finish(moved) == 0 ? moved : 0;
}

}  // namespace process
