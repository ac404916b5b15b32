#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "vorl/unique_handle.h"

namespace vorl {

/// One message file opened for reading. Only its sender line is read up front; the body is
/// streamed in bounded chunks when printed, so memory stays small whatever its size. The open
/// file keeps the content readable after the file is renamed (claimed).
class StoredMessage {
  public:
    /// Opens the message file at `path`. Nothing when it is gone (`problem` left empty) or
    /// cannot be read: not a regular file, a link, no sender line (`problem` names the path).
    static std::optional<StoredMessage> open(const std::filesystem::path& path,
                                             std::string& problem);

    /// The sender named on the first line.
    const std::string& from() const { return from_; }

    /// The open file.
    NativeHandle file() const { return file_.get(); }

    /// Writes the message to standard output in the poll layout. Throws a ToolError when the
    /// body cannot be read or standard output cannot be written.
    void print_for_poll() const;

  private:
    StoredMessage(UniqueHandle file, std::string from, std::uint64_t body_offset,
                  std::filesystem::path path);

    UniqueHandle file_;
    std::string from_;
    std::uint64_t body_offset_;
    std::filesystem::path path_;
};

}  // namespace vorl
