#include <windows.h>
// Needs <windows.h> first.
#include <sddl.h>

#include <string>

#include "process/core/private_folder.h"
#include "process/win32/handles.h"
#include "process/win32/private_folder_security.h"
#include "process/win32/wide_text.h"

namespace process {

// The error codes are Win32's. A private folder is made with an access list of its own that
// lets in the user alone, passes itself on to everything made inside, and is protected from
// what the parent folder passes on: the counterpart of mode 0700, wherever the folder is. A
// folder that merely inherited would be private under the user's profile only, not in
// TEST_TMPDIR, on a CI runner's temporary drive or in C:\Windows\Temp.
//
// The reference tool keeps its own copy of this access list (vorl/win32/private_files.cpp):
// the tool stands apart from the suite's rooms on purpose, as any tool the suite judges does, so
// that no fault of a helper they shared could make the suite and the tool agree.

namespace {

/// The security descriptor of a private folder, built once; null when the user's SID cannot be
/// read, and the folder then takes what its parent passes on, as any new folder does.
class PrivateFolderSecurity {
  public:
    PrivateFolderSecurity() {
        const std::wstring user = user_sid();
        if (user.empty()) return;
        const std::wstring sddl = L"D:P(A;OICI;FA;;;" + user + L")";
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                sddl.c_str(), SDDL_REVISION_1, &attributes_.lpSecurityDescriptor, nullptr)) {
            attributes_.lpSecurityDescriptor = nullptr;
        }
    }
    PrivateFolderSecurity(const PrivateFolderSecurity&) = delete;
    PrivateFolderSecurity& operator=(const PrivateFolderSecurity&) = delete;
    ~PrivateFolderSecurity() { ::LocalFree(attributes_.lpSecurityDescriptor); }

    SECURITY_ATTRIBUTES* attributes() {
        return attributes_.lpSecurityDescriptor != nullptr ? &attributes_ : nullptr;
    }

  private:
    static std::wstring user_sid() {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
        const OwnedHandle owned(token);
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::string buffer(size, '\0');
        if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
        wchar_t* text = nullptr;
        if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                      &text)) {
            return {};
        }
        std::wstring sid(text);
        ::LocalFree(text);
        return sid;
    }

    SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

}  // namespace

SECURITY_ATTRIBUTES* private_folder_attributes() {
    static PrivateFolderSecurity security;
    return security.attributes();
}

bool something_at(const std::string& path) noexcept {
    try {
        return ::GetFileAttributesW(wide_from_utf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    } catch (...) {
        return false;
    }
}

int make_private_folder(const std::string& path) noexcept {
    try {
        // Fails when anything is there already: the folder is new, and the caller's.
        if (::CreateDirectoryW(wide_from_utf8(path).c_str(), private_folder_attributes())) {
            return 0;
        }
        return static_cast<int>(::GetLastError());
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

int remove_empty_folder(const std::string& path) noexcept {
    try {
        if (::RemoveDirectoryW(wide_from_utf8(path).c_str())) return 0;
        return static_cast<int>(::GetLastError());
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace process
