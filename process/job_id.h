#pragma once

#include <cstdint>

namespace process {

/// Identifies a job (job.h) for as long as anything refers to it; 0 stands for no job.
using JobId = std::uint64_t;

}  // namespace process
