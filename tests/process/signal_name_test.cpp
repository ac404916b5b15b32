#include "process/signal_name.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Common signals go by their names, any other by its number.
TEST(SignalName, NamesCommonSignalsAndNumbersTheRest) {
    const struct {
        int signal;
        const char* name;
    } cases[] = {
        {SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGKILL, "SIGKILL"}, {SIGPIPE, "SIGPIPE"},
        {SIGSEGV, "SIGSEGV"}, {SIGSYS, "SIGSYS"},   {0, "signal 0"},      {77, "signal 77"},
    };
    for (const auto& c : cases) EXPECT_EQ(process::signal_name(c.signal), c.name);
}

}  // namespace
