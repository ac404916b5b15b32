#pragma once

#include <string>
#include <string_view>

namespace runner {

/// Where a reporter writes its text.
class TextSink {
  public:
    virtual ~TextSink() = default;
    virtual void write(std::string_view text) = 0;
};

/// A sink that keeps everything written to it, for tests of the reporters.
class StringSink : public TextSink {
  public:
    void write(std::string_view text) override { text_.append(text); }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace runner
