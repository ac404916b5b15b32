#include "text/two_ends.h"

#include "text/utf8.h"

namespace text {

TwoEnds two_ends(std::string_view bytes, std::size_t end_size) {
    if (bytes.size() <= 2 * end_size) return {bytes, 0, {}};
    const std::size_t head_end = character_boundary_before(bytes, end_size);
    const std::size_t tail_start = character_boundary_after(bytes, bytes.size() - end_size);
    return {bytes.substr(0, head_end), tail_start - head_end, bytes.substr(tail_start)};
}

std::string left_out_marker(std::size_t count) {
    return "[... " + std::to_string(count) + (count == 1 ? " byte" : " bytes") + " left out ...]";
}

}  // namespace text
