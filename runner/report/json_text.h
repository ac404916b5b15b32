#pragma once

#include <string>
#include <string_view>

namespace runner {

/// `bytes` as a JSON string literal, quotes included: always valid JSON, whatever the bytes;
/// each maximal invalid UTF-8 subpart becomes U+FFFD.
std::string json_string(std::string_view bytes);

/// Builds one JSON object on one line, members in the order they are added.
class JsonLine {
  public:
    JsonLine& text(std::string_view name, std::string_view value);
    JsonLine& number(std::string_view name, std::size_t value);
    /// Seconds with three decimals.
    JsonLine& seconds(std::string_view name, double value);
    JsonLine& flag(std::string_view name, bool value);

    /// The object and a newline.
    std::string line() const { return "{" + members_ + "}\n"; }

  private:
    JsonLine& raw(std::string_view name, std::string_view json);

    std::string members_;
};

}  // namespace runner
