#pragma once

#include "process/subprocess.h"

namespace support {

/// Environment changes that remove every variable the runner reads (threads, colour, JUnit
/// file, shards), so that the environment a test itself runs in cannot change a run it starts.
process::EnvChanges without_runner_settings();

}  // namespace support
