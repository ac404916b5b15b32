#pragma once

namespace process {

/// A process's id as the system gives it: a pid on POSIX (an int on every system this builds
/// for), a process id on Windows (a DWORD, which Windows keeps far below 2^31, as its ids are
/// indexes of its handle table); -1 for none.
using ProcessId = int;

}  // namespace process
