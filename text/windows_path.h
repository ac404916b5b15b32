#pragma once

#include <string>
#include <string_view>

namespace text {

/// `full_path` (a full Windows path as GetFullPathNameW gives it: a drive or a UNC share,
/// backslashes only, no "." or "..") in the `\\?\` form, which Windows hands to the file system
/// as it stands and which therefore reaches past MAX_PATH (260) characters: `C:\x` as
/// `\\?\C:\x`, `\\server\share\x` as `\\?\UNC\server\share\x`. A path already in that form or
/// naming a device (`\\.\`, `\??\`), and anything that is no full path, is returned unchanged.
std::string extended_length_path(std::string_view full_path);

}  // namespace text
