#pragma once

#include <string>

#include "report/run_results.h"

namespace report {

/// The JUnit XML report of `run`, as the suite writes it at the end of a run: the same
/// document, made by the same reporter, with the run's label, platform, tool and suite as
/// properties.
std::string junit_document(const RunResults& run);

}  // namespace report
