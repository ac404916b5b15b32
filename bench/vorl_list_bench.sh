#!/usr/bin/env bash
# One-shot latency of `vorl list` on a data home with 100 perches, against spawning /bin/true,
# in one hyperfine run. Usage: bench/vorl_list_bench.sh [PATH_TO_VORL]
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

# Mean of `vorl list` over mean of /bin/true.
sed -n 's/.*"mean": *\([0-9.e+-]*\).*/\1/p' "$home/result.json" |
  awk 'NR == 1 { list = $1 } NR == 2 { printf "ratio vorl list / true: %.2fx (target <= 2x)\n", list / $1 }'
