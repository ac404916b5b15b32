#include "runner/cli/value_parsers.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace runner {

std::optional<unsigned> parse_unsigned(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > std::numeric_limits<unsigned>::max()) return std::nullopt;
    return static_cast<unsigned>(value);
}

std::optional<unsigned> parse_positive(std::string_view text) {
    const std::optional<unsigned> value = parse_unsigned(text);
    if (!value || *value == 0) return std::nullopt;
    return value;
}

std::optional<double> parse_seconds(std::string_view text) {
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? "0" : text.substr(dot + 1);
    if (whole.empty() || whole.size() > 7 || fraction.empty() || fraction.size() > 9) {
        return std::nullopt;
    }
    if (!parse_unsigned(whole) || !parse_unsigned(fraction)) return std::nullopt;
    const double seconds = std::strtod(std::string(text).c_str(), nullptr);
    if (!(seconds > 0)) return std::nullopt;
    return seconds;
}

std::optional<Shard> parse_shard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::optional<unsigned> k = parse_positive(text.substr(0, slash));
    const std::optional<unsigned> n = parse_positive(text.substr(slash + 1));
    if (!k || !n || *k > *n) return std::nullopt;
    return Shard{*k - 1, *n};
}

}  // namespace runner
