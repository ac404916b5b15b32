#!/usr/bin/env bash
# One-shot latency of `vorl list` on a data home with 100 perches, against spawning /bin/true,
# in one hyperfine run. Prints the ratio of the mean times (and of the medians, which a busy
# machine disturbs less) and whether the mean meets the target of 2x; exits 1 when it does
# not. Usage: bench/vorl_list_bench.sh [PATH_TO_VORL]
set -euo pipefail

vorl=${1:-"$(dirname "$0")/../build/vorl/vorl"}
[ -x "$vorl" ] || { echo "no vorl executable at $vorl (pass its path)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 2; }

home=$(mktemp -d "${TMPDIR:-/tmp}/vorl-list-bench.XXXXXX")
trap 'rm -rf "$home"' EXIT
export QEL_HOME="$home/.qel"
unset VORL_SESSION_ID
for i in $(seq -w 1 100); do
  "$vorl" setup "perch$i" 2>/dev/null
done
[ "$("$vorl" list | wc -l)" -eq 100 ] || { echo "seeding failed" >&2; exit 1; }

hyperfine --shell=none --warmup 50 --runs 1000 --export-json "$home/result.json" \
  "$vorl list" "/bin/true"

# hyperfine writes each command's "mean" and "median" on lines of their own.
sed -n 's/.*"\(mean\|median\)": *\([0-9.e+-]*\).*/\1 \2/p' "$home/result.json" | awk '
  $1 == "mean" { mean[++m] = $2 }
  $1 == "median" { median[++n] = $2 }
  END {
    ratio = mean[1] / mean[2]
    printf "vorl list over /bin/true, 100 perches: mean %.2fx, median %.2fx; target mean <= 2x: %s (aim: 1.3x)\n",
      ratio, median[1] / median[2], ratio <= 2 ? "met" : "MISSED"
    exit ratio <= 2 ? 0 : 1
  }'
