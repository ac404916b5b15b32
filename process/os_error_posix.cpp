#include <system_error>

#include "process/os_error.h"

namespace process {

std::string error_reason(int code) {
    // system_category().message gives strerror's text without strerror's shared buffer.
    return std::system_category().message(code);
}

}  // namespace process
