#include "tests/support/unprivileged.h"

namespace support {

std::vector<std::string> unprivileged_args(const std::string& program) {
    const std::string id = std::to_string(kUnprivileged);
    return {"--reuid=" + id, "--regid=" + id, "--clear-groups", program};
}

}  // namespace support
