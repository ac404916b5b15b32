#include "process/rewritable_file.h"

#include "process/win32/handles.h"
#include "process/win32/wide_text.h"

namespace process {

Result<RewritableFile> RewritableFile::open(const std::string& path) {
    RewritableFile file;
    file.path_ = path;
    const std::wstring wide_path = wide_from_utf8(path);
    // CREATE_NEW first, so that a file made here is known to be ours to remove again.
    for (const DWORD disposition : {DWORD{CREATE_NEW}, DWORD{OPEN_EXISTING}}) {
        HANDLE handle = ::CreateFileW(wide_path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (disposition == CREATE_NEW && error == ERROR_FILE_EXISTS) continue;
            return os_error("write " + path, static_cast<int>(error));
        }
        Result<FileDescriptor> owned = descriptor_owning(handle, "write " + path);
        if (!owned.ok()) return owned.error();
        file.file_ = std::move(owned.value());
        file.made_ = disposition == CREATE_NEW;
        break;
    }
    if (!file.made_) {
        Result<std::string> text = file.file_.read_all();
        if (!text.ok()) return text.error();
        file.old_content_ = std::move(text).value();
    }
    return file;
}

Result<Done> RewritableFile::rewrite(std::string_view text) {
    const HANDLE handle = native_handle(file_.get());
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
        return os_error("write " + path_, static_cast<int>(::GetLastError()));
    }
    if (const int error = write_all(file_.get(), text); error != 0) {
        return os_error("write " + path_, error);
    }
    return Done{};
}

void RewritableFile::discard() {
    file_.close();
    if (made_) ::DeleteFileW(wide_from_utf8(path_).c_str());
    made_ = false;
}

}  // namespace process
