#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/runner_extension.h"

namespace suite {

/// The suite's version, e.g. "0.2.0".
extern const std::string_view SUITE_VERSION;

/// The source revision the suite was built from (`git describe --always --dirty`, e.g.
/// "1a2b3c4-dirty"); empty when it was not built from a git checkout.
extern const std::string_view SUITE_REVISION;

/// The answer to --version: "vorl-suite VERSION", then " (revision R)" when the revision is
/// known.
std::string version_line();

/// The report properties that say which suite judged the tool: "suite_version", then
/// "suite_revision" when the revision is known.
std::vector<runner::ReportProperty> version_properties();

}  // namespace suite
