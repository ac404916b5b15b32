#include "process/standard_streams.h"

#include <signal.h>
#include <unistd.h>

namespace process {

bool is_terminal(int fd) noexcept {
    return ::isatty(fd) == 1;
}

bool shows_colour(int fd) noexcept {
    return is_terminal(fd);
}

void write_standard_streams_as_bytes() noexcept {
    // POSIX streams carry bytes as they are.
}

void turn_broken_pipes_into_errors() noexcept {
    // Blocked, not ignored: a blocked signal is not delivered, and an ignored one would stay
    // ignored in the programs this process starts.
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
}

}  // namespace process
