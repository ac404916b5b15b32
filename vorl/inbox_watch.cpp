#include "vorl/inbox_watch.h"

namespace vorl {

long long milliseconds_until(std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!deadline) return -1;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<long long>(left.count());
}

}  // namespace vorl
