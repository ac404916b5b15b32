#pragma once

#include <filesystem>
#include <string>

namespace support {

/// The bytes of `file`, whole; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

}  // namespace support
