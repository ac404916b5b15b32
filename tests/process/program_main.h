#pragma once

// The start of the contract's helper programs: program_main.cpp's main (wmain on Windows) hands
// each program its arguments as UTF-8, with its standard streams in binary mode, so that a
// helper is written once for every system.

#include <filesystem>
#include <string>
#include <vector>

namespace contract {

/// The helper's own work: `args` as its system gave them (the program's name first), in UTF-8.
int program_main(const std::vector<std::string>& args);

/// A UTF-8 argument as the system's path type.
std::filesystem::path argument_path(const std::string& utf8);

/// A path as the UTF-8 the process layer takes.
std::string utf8_path(const std::filesystem::path& path);

}  // namespace contract
