#pragma once

#include <string>
#include <string_view>

namespace version {

/// The project's version, e.g. "0.2.0": the one `project()` names in the top CMakeLists.txt,
/// the same for the suite, the report program and the package.
extern const std::string_view PROJECT_VERSION;

/// The source revision the programs were built from (`git describe --always --dirty`, e.g.
/// "1a2b3c4-dirty"); empty when they were not built from a git checkout.
extern const std::string_view SOURCE_REVISION;

/// The answer to --version of the program `program`: "PROGRAM VERSION", then " (revision R)"
/// when the revision is known. No newline at its end.
std::string version_line(std::string_view program);

}  // namespace version
