#pragma once

#include <string_view>

namespace runner {

/// Where a reporter writes its text.
class TextSink {
  public:
    virtual ~TextSink() = default;
    virtual void write(std::string_view text) = 0;
};

}  // namespace runner
