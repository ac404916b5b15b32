/*
 * Lists the entries of waiting pollers, and turns a deadline into a timeout in milliseconds that a
 * wait can be given.
 */
#include "vorl/inbox_watch.h"

#include "vorl/private_files.h"
#include "vorl/tool_error.h"

namespace vorl {

std::vector<std::string> waiter_names(const std::filesystem::path& perch_dir) {
    try {
        return sorted_entry_names(
            perch_dir, [](std::string_view name) { return name.starts_with(waiter_prefix); });
    } catch (const ToolError&) {
        return {};
    }
}

long long milliseconds_until(std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!deadline) return -1;
    // Rounding up keeps a wait from ending early: with 0.4 ms left the result is 1, not 0.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<long long>(left.count());
}

}  // namespace vorl
