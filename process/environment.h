#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace process {

/// The value of the variable `name` in this process's environment; nullopt when it is not set
/// (an empty value is a value). Safe from any thread while nothing changes the environment, and
/// nothing of the suite or the runner does.
std::optional<std::string> environment_variable(std::string_view name);

}  // namespace process
