// A fixture of interface_only_check.cmake, never compiled: process/ itself may include its
// folders' headers.
#include "process/core/child_calls.h"
