#include "process/os_error.h"

#include <cerrno>
#include <system_error>

namespace process {

std::string error_reason(int code) {
    // system_category().message gives strerror's text without strerror's shared buffer.
    return std::system_category().message(code);
}

int error_code(CommonError error) noexcept {
    switch (error) {
        case CommonError::exists:
            return EEXIST;
        case CommonError::cancelled:
            return ECANCELED;
        case CommonError::no_memory:
            return ENOMEM;
    }
    return EINVAL;
}

}  // namespace process
