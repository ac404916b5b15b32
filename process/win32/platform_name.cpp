#include "process/platform_name.h"

#include <windows.h>

namespace process {

std::string platform_name() {
    // The processor itself, not the one a 32-bit program is emulated as.
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64:
            return "windows-x86_64";
        case PROCESSOR_ARCHITECTURE_ARM64:
            return "windows-arm64";
        case PROCESSOR_ARCHITECTURE_INTEL:
            return "windows-x86";
        default:
            return "windows-unknown";
    }
}

UserShell user_shell() noexcept {
    return UserShell::powershell;
}

}  // namespace process
