#include "process/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/support/env_override.h"

namespace {

// A set variable gives its value, an empty one too; an unset one gives none.
TEST(Environment, ReadsSetEmptyAndMissingVariables) {
    support::EnvOverride set("VORL_ENVIRONMENT_TEST_SET", "a value");
    support::EnvOverride empty("VORL_ENVIRONMENT_TEST_EMPTY", "");
    ::unsetenv("VORL_ENVIRONMENT_TEST_MISSING");
    EXPECT_EQ(process::environment_variable("VORL_ENVIRONMENT_TEST_SET"), "a value");
    EXPECT_EQ(process::environment_variable("VORL_ENVIRONMENT_TEST_EMPTY"), "");
    EXPECT_EQ(process::environment_variable("VORL_ENVIRONMENT_TEST_MISSING"), std::nullopt);
}

}  // namespace
