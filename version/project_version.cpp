#include "version/project_version.h"

namespace version {

std::string version_line(std::string_view program) {
    std::string line(program);
    line += ' ';
    line += PROJECT_VERSION;
    if (!SOURCE_REVISION.empty()) {
        line += " (revision ";
        line += SOURCE_REVISION;
        line += ')';
    }
    return line;
}

}  // namespace version
