#pragma once

#include "report/command_line.h"

namespace report {

/// Carries out `request` (mode run): reads its files, makes its output and writes it. Returns
/// the exit status: 0, or 1 when compare finds a test newly failing. Throws InputError for bad
/// input, a refused merge or an output it cannot write; nothing is written then.
int run_command(const Request& request);

}  // namespace report
