#include "process/whole_file.h"

#include <string>

#include "process/core/retry_budget.h"
#include "process/win32/handles.h"
#include "process/win32/hold_ups.h"
#include "process/win32/wide_text.h"

namespace process {
namespace {

/// The bytes one WriteFile of a whole file moves at most: DWORD counts.
constexpr std::size_t kMaxFileWrite = 1u << 30;

DWORD file_write_size(std::size_t size) {
    return static_cast<DWORD>(size < kMaxFileWrite ? size : kMaxFileWrite);
}

/// A new file beside `path`, made here (CREATE_NEW), its name in `name`: a name another
/// writer holds already is passed over.
OwnedHandle make_file_beside(const std::string& path, std::wstring& name) {
    thread_local unsigned made = 0;
    for (;;) {
        name = wide_from_utf8(path) + L".tmp-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(made++);
        OwnedHandle file(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.is_valid() || ::GetLastError() != ERROR_FILE_EXISTS) return file;
    }
}

/// Writes `bytes` to a new file beside `path`, named in `temporary`, and makes sure they are on
/// disk: 0 or the system's error code.
DWORD write_new_file(const std::string& path, std::wstring& temporary, std::string_view bytes) {
    const OwnedHandle file = make_file_beside(path, temporary);
    if (!file.is_valid()) return ::GetLastError();
    while (!bytes.empty()) {
        DWORD put = 0;
        if (!::WriteFile(file.get(), bytes.data(), file_write_size(bytes.size()), &put, nullptr)) {
            return ::GetLastError();
        }
        bytes.remove_prefix(put);
    }
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    return ::FlushFileBuffers(file.get()) ? 0 : ::GetLastError();
}

}  // namespace

Result<Done> read_file_in_parts(const std::string& path,
                                const std::function<void(std::string_view)>& take) {
    const OwnedHandle file(::CreateFileW(wide_from_utf8(path).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_valid()) return os_error("read " + path, static_cast<int>(::GetLastError()));
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            return os_error("read " + path, static_cast<int>(::GetLastError()));
        }
        if (got == 0) return Done{};
        take(std::string_view(buffer, got));
    }
}

Result<Done> replace_file(const std::string& path, std::string_view bytes) {
    std::wstring temporary;
    DWORD error = write_new_file(path, temporary, bytes);
    if (error == 0) {
        // A real-time scanner or the indexer opens the fresh file, and the file it replaces,
        // without delete sharing the moment it appears: the rename fails meanwhile (sharing
        // violation, access denied), so it is tried again within the budget a removal has.
        // Only real Windows has such scanners; the Windows tests hold the target as one does.
        const std::wstring target = wide_from_utf8(path);
        RetryBudget budget(kHoldUpsWaitedFor);
        error = static_cast<DWORD>(budget.run(
            [&] {
                return ::MoveFileExW(temporary.c_str(), target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                           ? 0
                           : static_cast<int>(::GetLastError());
            },
            held_up));
    }
    if (error != 0) {
        if (!temporary.empty()) ::DeleteFileW(temporary.c_str());
        return os_error("write " + path, static_cast<int>(error));
    }
    return Done{};
}

}  // namespace process
