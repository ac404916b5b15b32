#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "process/file_descriptor.h"

namespace {

bool sigpipe_blocked_here() {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

bool sigpipe_pending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

// Writing to a pipe without a reader gives EPIPE, whether the caller blocks SIGPIPE or not: the
// signal neither kills the process nor stays pending, and the caller's mask is left as it was.
TEST(WriteAll, ClosedPipeGivesAnErrorAndNoSignal) {
    for (const bool caller_blocks : {false, true}) {
        sigset_t pipe_set;
        sigemptyset(&pipe_set);
        sigaddset(&pipe_set, SIGPIPE);
        sigset_t previous;
        pthread_sigmask(caller_blocks ? SIG_BLOCK : SIG_UNBLOCK, &pipe_set, &previous);

        auto ends = process::FileDescriptor::pipe();
        ASSERT_TRUE(ends.ok());
        ends.value().first.close();
        const process::FileDescriptor& write_end = ends.value().second;
        EXPECT_EQ(process::write_all(write_end.get(), std::string(100'000, 'x')), EPIPE)
            << caller_blocks;
        const process::Result<process::Done> written = write_end.write_all("x");
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().description, "cannot write file descriptor " +
                                                   std::to_string(write_end.get()) +
                                                   ": Broken pipe (os error 32)");
        EXPECT_EQ(sigpipe_blocked_here(), caller_blocks);
        EXPECT_FALSE(sigpipe_pending()) << caller_blocks;

        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
}

}  // namespace
