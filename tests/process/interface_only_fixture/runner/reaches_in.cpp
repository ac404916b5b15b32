// A fixture of interface_only_check.cmake, never compiled: a room above process/ that includes
// the interface (allowed) and a family's own header (refused).
#include "process/posix/descriptor_wait.h"
#include "process/subprocess.h"
