#pragma once

// Which family of systems a row of the process layer's contract holds for. Most rows hold for
// every family; a row that only one family can show (a Windows status code, a POSIX signal) is
// marked for it, stays in the same table, and is passed over elsewhere. Rows that call the
// family's own system to set up or to look are whole tests under `#ifdef _WIN32` (or its
// negation), in the same file as the rows they stand beside.

namespace contract {

enum class Family { every, posix, win32 };

/// Whether a row marked for `family` is checked in this build.
constexpr bool holds_here(Family family) {
#ifdef _WIN32
    return family != Family::posix;
#else
    return family != Family::win32;
#endif
}

}  // namespace contract
