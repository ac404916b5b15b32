#include "tests/support/runner_env.h"

namespace support {

process::EnvChanges without_runner_settings() {
    process::EnvChanges env;
    for (const char* name : {"VORL_TEST_THREADS", "NO_COLOR", "XML_OUTPUT_FILE",
                             "TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS",
                             "GTEST_SHARD_INDEX", "TEST_SHARD_STATUS_FILE"}) {
        env.emplace_back(name, std::nullopt);
    }
    return env;
}

}  // namespace support
