#pragma once

#include <string>

namespace process {

/// The system and the processor this program runs on, in lower case and joined by '-', as a
/// run's results name its platform: "linux-x86_64", "macos-arm64", "windows-x86_64".
std::string platform_name();

}  // namespace process
