#include "process/platform_name.h"

#include <sys/utsname.h>

#include <cctype>

namespace process {
namespace {

std::string lower_case(const char* text) {
    std::string lowered;
    for (; *text != '\0'; ++text) {
        lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
    }
    return lowered;
}

}  // namespace

std::string platform_name() {
    struct utsname names {};
    if (::uname(&names) != 0) return "unknown-unknown";
    std::string system = lower_case(names.sysname);
    // The name users know the system by, not its kernel's.
    if (system == "darwin") system = "macos";
    return system + '-' + lower_case(names.machine);
}

UserShell user_shell() noexcept {
    return UserShell::posix;
}

}  // namespace process
