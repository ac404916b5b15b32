#include "process/stream_limits.h"

#include <algorithm>

namespace process {

bool append_within_cap(std::string& kept, std::string_view more) {
    if (more.size() > STREAM_CAP - kept.size()) return false;
    const std::size_t needed = kept.size() + more.size();
    // Doubling as std::string does could reserve twice the cap for a stream just under it.
    if (needed > kept.capacity())
        kept.reserve(std::min(std::max(needed, 2 * kept.capacity()), STREAM_CAP));
    kept.append(more);
    return true;
}

}  // namespace process
