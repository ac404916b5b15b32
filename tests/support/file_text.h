#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace support {

/// The bytes of `file`, whole; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

/// The process id written at the start of `file`; -1 when it holds none or cannot be read.
pid_t read_pid(const std::filesystem::path& file);

}  // namespace support
