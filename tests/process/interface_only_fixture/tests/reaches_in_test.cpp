// A fixture of interface_only_check.cmake, never compiled: tests may include any header of
// process/.
#include "process/win32/handles.h"
