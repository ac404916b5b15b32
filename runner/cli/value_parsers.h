#pragma once

#include <optional>
#include <string_view>

#include "runner/cli/run_options.h"

namespace runner {

/// A decimal number of digits only (no sign, no spaces), at most UINT_MAX.
std::optional<unsigned> parse_unsigned(std::string_view text);

/// As parse_unsigned, but greater than zero.
std::optional<unsigned> parse_positive(std::string_view text);

/// Seconds written as digits with an optional fraction ("2", "0.5"), greater than zero.
std::optional<double> parse_seconds(std::string_view text);

/// "K/N" with 1 <= K <= N, as a 0-based shard.
std::optional<Shard> parse_shard(std::string_view text);

}  // namespace runner
