#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace faults {

/// The arguments of one tool invocation, without the program name.
using Args = std::vector<std::string>;

/// How a wrapper tool changes one invocation: the exit code when it handled the invocation
/// itself, nullopt to hand it on to the reference tool (after whatever it has already done).
using Act = std::optional<int> (*)(const Args& args);

/// The act of the row named `name` among `rows` (anything with a `name` and an `act`), or
/// nullptr.
template <class Row>
Act find_act(std::span<const Row> rows, std::string_view name) {
    for (const Row& row : rows) {
        if (row.name == name) return row.act;
    }
    return nullptr;
}

}  // namespace faults
