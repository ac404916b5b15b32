#include "runner/report/fd_sink.h"

#include "process/file_descriptor.h"

namespace runner {

void FdSink::write(std::string_view text) {
    if (error_ == 0) error_ = process::write_all(fd_, text);
}

}  // namespace runner
