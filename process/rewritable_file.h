#pragma once

#include <string>
#include <string_view>

#include "process/file_descriptor.h"
#include "process/result.h"

namespace process {

/// A file opened for writing at one moment (so that a path that cannot be written is known
/// then) and rewritten whole at a later one; what it held when it was opened is read at once.
class RewritableFile {
  public:
    /// Opens `path` for writing, creating it when it is missing, without emptying it, and reads
    /// what it holds. The error reads "cannot write PATH: ..." or "cannot read PATH: ...".
    static Result<RewritableFile> open(const std::string& path);

    /// What the file held when it was opened; empty when open made it.
    const std::string& old_content() const { return old_content_; }

    /// Replaces the file's content with `text`.
    Result<Done> rewrite(std::string_view text);

    /// Leaves the file as it was before open: removes it when open made it.
    void discard();

  private:
    RewritableFile() = default;

    std::string path_;
    FileDescriptor file_;
    std::string old_content_;
    bool made_ = false;
};

}  // namespace process
