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
    /// A member whose value is already JSON text (an array or object).
    JsonLine& raw(std::string_view name, std::string_view json);

    /// The object.
    std::string object() const { return "{" + members_ + "}"; }
    /// The object and a newline.
    std::string line() const { return object() + "\n"; }

  private:
    std::string members_;
};

}  // namespace runner
