#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace demo {

/// Every line of `text` (a JSON stream or a results file) as a JSON object; a line that does not
/// parse as one fails the calling test, naming the line.
std::vector<nlohmann::json> events_of(const std::string& text);

}  // namespace demo
