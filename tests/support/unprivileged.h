#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace support {

/// The uid and gid that permission cases run as: root ignores modes.
inline constexpr uid_t kUnprivileged = 65534;

/// The program that starts another as kUnprivileged.
inline constexpr const char* kSetpriv = "/usr/bin/setpriv";

/// The arguments of kSetpriv that run `program` as kUnprivileged, uid and gid, without
/// supplementary groups; the program's own arguments go after them.
std::vector<std::string> unprivileged_args(const std::string& program);

}  // namespace support
