#include "process/os_error.h"

#include <system_error>

namespace process {

IoError os_error(std::string_view action, int code) {
    // system_category().message gives strerror's text without strerror's shared buffer.
    return IoError{"cannot " + std::string(action) + ": " + std::system_category().message(code) +
                   " (os error " + std::to_string(code) + ")"};
}

}  // namespace process
