#pragma once

#include <vector>

#include "runner/runner_extension.h"

namespace suite {

/// The report properties that say which suite judged the tool: "suite_version", then
/// "suite_revision" when the source revision is known (both from version/).
std::vector<runner::ReportProperty> version_properties();

}  // namespace suite
