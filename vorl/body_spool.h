#pragma once

#include <cstdint>
#include <string>

#include "vorl/unique_handle.h"

namespace vorl {

/// A message body read from standard input in full before anything else happens, so a writer
/// feeding the tool never meets a closed pipe. Small bodies stay in memory; a larger one is
/// spilled to an unnamed temporary file, so memory stays bounded whatever the size.
class BodySpool {
  public:
    /// Reads standard input to its end. Throws a ToolError when reading or spilling fails.
    static BodySpool from_stdin();

    /// A body of the bytes `text`, held in memory whatever their size.
    static BodySpool from_text(std::string text);

    /// Writes every byte of the body to `file`; false with errno set when that fails.
    bool copy_to(NativeHandle file) const;

    /// The body's length in bytes.
    std::uint64_t size() const { return size_; }

  private:
    BodySpool() = default;

    std::string memory_;  ///< the whole body while it is small
    UniqueHandle file_;   ///< the whole body once spilled
    std::uint64_t size_ = 0;
};

}  // namespace vorl
