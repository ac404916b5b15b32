#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wrappers {

/// The arguments of one tool invocation, without the program name.
using Args = std::vector<std::string>;

/// How a wrapper tool changes one invocation: the exit code when it handled the invocation
/// itself, nullopt to hand it on to the reference tool (after whatever it has already done).
using Act = std::optional<int> (*)(const Args& args);

/// One row of a wrapper tool's table: an act, the name that chooses it, and what it does, for a
/// reader of the table.
struct NamedAct {
    std::string_view name;
    std::string_view does;
    Act act;
};

/// The act of the row named `name` among `rows`, or nullptr.
inline Act find_act(std::span<const NamedAct> rows, std::string_view name) {
    for (const NamedAct& row : rows) {
        if (row.name == name) return row.act;
    }
    return nullptr;
}

}  // namespace wrappers
