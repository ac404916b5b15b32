#pragma once

#include <string_view>

#include "tests/wrappers/tool_act.h"

namespace wrappers {

/// The act named `name`, or nullptr when the table has no such row.
using FindAct = Act (*)(std::string_view name);

/// Main of a wrapper tool: the act named by the environment variable `variable` (none: plain
/// forwarding) sees the invocation first; everything it leaves is handed to the reference
/// tool by exec, in this same process, so pipes, process group and exit code stay the tool's.
/// An unknown name exits 70 with a message naming `tool`; a reference tool that cannot be run
/// exits 71 (become_reference). Every invocation is written to the tool log when the run keeps
/// one (tool_log.h).
int wrapper_main(int argc, char** argv, std::string_view tool, const char* variable, FindAct find);

}  // namespace wrappers
