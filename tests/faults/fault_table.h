#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace faults {

using Args = std::vector<std::string>;

/// One deliberate break of the tool's contract. `act` handles the invocations the fault
/// changes and returns the exit code; nullopt hands the invocation to the reference tool.
struct Fault {
    std::string_view name;
    std::string_view breaks;  ///< what the fault does, for a reader of the table
    std::optional<int> (*act)(const Args& args);
};

/// The fault of this name, or nullptr.
const Fault* find_fault(std::string_view name);

}  // namespace faults
