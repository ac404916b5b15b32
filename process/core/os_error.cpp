#include "process/os_error.h"

namespace process {

IoError os_error(std::string_view action, int code) {
    return IoError{"cannot " + std::string(action) + ": " + error_reason(code) + " (os error " +
                   std::to_string(code) + ")"};
}

}  // namespace process
