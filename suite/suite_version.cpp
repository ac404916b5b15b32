#include "suite/suite_version.h"

#include <string>

#include "version/project_version.h"

namespace suite {

std::vector<runner::ReportProperty> version_properties() {
    std::vector<runner::ReportProperty> properties{
        {"suite_version", std::string(version::PROJECT_VERSION)}};
    if (!version::SOURCE_REVISION.empty()) {
        properties.push_back({"suite_revision", std::string(version::SOURCE_REVISION)});
    }
    return properties;
}

}  // namespace suite
