// For a system that opens no window when a program crashes or misses a library: every POSIX
// system. Nothing to turn off.

#include "process/error_dialogs.h"

namespace process {

void turn_off_error_dialogs() noexcept {}

}  // namespace process
