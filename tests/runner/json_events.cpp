#include "tests/runner/json_events.h"

#include <gtest/gtest.h>

#include "tests/runner/demo_run.h"

namespace demo {

std::vector<nlohmann::json> events_of(const std::string& text) {
    std::vector<nlohmann::json> events;
    for (const std::string& line : lines_of(text)) {
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(event.is_object()) << "not a JSON object: " << line;
        events.push_back(std::move(event));
    }
    return events;
}

}  // namespace demo
