#include "process/signal_name.h"

#include <gtest/gtest.h>

#include <csignal>

#include "tests/process/family.h"

namespace {

using contract::Family;

// Common signals go by their names, any other by its number; each system has signals of its own.
TEST(SignalName, NamesCommonSignalsAndNumbersTheRest) {
    const struct {
        Family only;
        int signal;
        const char* name;
    } cases[] = {
        {Family::every, SIGINT, "SIGINT"},     {Family::every, SIGTERM, "SIGTERM"},
        {Family::every, SIGSEGV, "SIGSEGV"},   {Family::every, SIGABRT, "SIGABRT"},
        {Family::every, 0, "signal 0"},        {Family::every, 77, "signal 77"},
#ifdef _WIN32
        {Family::win32, SIGBREAK, "SIGBREAK"},
#else
        {Family::posix, SIGKILL, "SIGKILL"}, {Family::posix, SIGPIPE, "SIGPIPE"},
        {Family::posix, SIGSYS, "SIGSYS"},
#endif
    };
    for (const auto& c : cases) {
        if (contract::holds_here(c.only)) {
            EXPECT_EQ(process::signal_name(c.signal), c.name);
        }
    }
}

}  // namespace
