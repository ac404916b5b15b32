#pragma once

#include <string_view>

namespace process {

/// Names the calling thread as debuggers and process listings show it, where the system allows
/// it (Linux, Windows 10). Linux keeps the first 15 bytes of the name.
void name_this_thread(std::string_view name) noexcept;

}  // namespace process
