#include "suite/suite_version.h"

namespace suite {

std::string version_line() {
    std::string line = "vorl-suite ";
    line += SUITE_VERSION;
    if (!SUITE_REVISION.empty()) {
        line += " (revision ";
        line += SUITE_REVISION;
        line += ')';
    }
    return line;
}

std::vector<runner::ReportProperty> version_properties() {
    std::vector<runner::ReportProperty> properties{{"suite_version", std::string(SUITE_VERSION)}};
    if (!SUITE_REVISION.empty()) {
        properties.push_back({"suite_revision", std::string(SUITE_REVISION)});
    }
    return properties;
}

}  // namespace suite
