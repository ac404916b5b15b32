#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/wrappers/tool_log.h"

namespace wrappers {

void log_line(const std::string& line) {
    const char* log = std::getenv(kToolLogVariable);
    if (log == nullptr || *log == '\0') return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!write(fd, line.data(), line.size());
    close(fd);
}

}  // namespace wrappers
