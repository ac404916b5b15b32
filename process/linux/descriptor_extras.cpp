#include "process/posix/descriptor_extras.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace process {

int make_cloexec_pipe(int ends[2]) noexcept {
    return ::pipe2(ends, O_CLOEXEC) == 0 ? 0 : errno;
}

void close_descriptors_from(int lowest) noexcept {
    ::close_range(static_cast<unsigned>(lowest), ~0U, 0);
}

}  // namespace process
