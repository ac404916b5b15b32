#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "process/file_descriptor.h"
#include "runner/report/text_sink.h"

namespace runner {

/// A sink that writes the same text to each of several files, which it opens (emptied, or
/// made) when it is made, so that a path that cannot be written is known before any test runs.
/// Every write reaches the files at once: a run that is killed leaves what came so far. The
/// first error is kept; a file that failed gets no further writes.
class FileSink : public TextSink {
  public:
    explicit FileSink(const std::vector<std::string>& paths);

    void write(std::string_view text) override;

    /// Whether the sink writes to any file at all.
    bool empty() const { return files_.empty(); }
    /// The first error met while opening or writing a file ("cannot write PATH: ..."), or empty.
    const std::string& error() const { return error_; }

  private:
    struct File {
        std::string path;
        process::FileDescriptor fd;
    };
    std::vector<File> files_;
    std::string error_;
};

}  // namespace runner
