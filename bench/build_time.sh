#!/usr/bin/env bash
# The time a tool author's CI spends building the suite, for a base revision beside the current
# tree. Usage: bench/build_time.sh [--runs N] [BASE_REV] [-- CMAKE_ARGS...]
#
# BASE_REV (default: where this branch left main, `git merge-base HEAD main`) is cloned into a
# temporary folder; the current tree is the working tree as it is, uncommitted changes
# included. Each is configured as the README's CI snippet does (Ninja, -DBUILD_TESTING=OFF
# -DVORL_BUILD_REFERENCE=OFF, then CMAKE_ARGS for both) and its target vorl-suite built from an
# empty build folder with `cmake --build`, the two trees taking turns, N times each (default
# 5). Measured per build: the wall time of configuring and of building, and the CPU time
# (user + system) of the build's processes. Printed: each build with the load average before
# it, then the medians of each tree and the ratio current / base. The compiler is cmake's
# choice (set CXX to choose another). Measure on a quiet machine: every other process counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
base_rev=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "usage: $0 [--runs N] [BASE_REV] [-- CMAKE_ARGS...]" >&2; exit 2 ;;
    *) base_rev=$1; shift ;;
  esac
done
[ -n "$base_rev" ] || base_rev=$(git -C "$root" merge-base HEAD main)
base_commit=$(git -C "$root" rev-parse --verify "$base_rev^{commit}")
command -v /usr/bin/time >/dev/null || { echo "GNU time is not installed (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorl-build-time.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone --quiet --shared --no-checkout "$root" "$work/base"
git -C "$work/base" checkout --quiet --detach "$base_commit"
# The base's tests resolve ../shared as the current tree does (only configuring reads it).
[ -e "$root/../shared" ] && ln -s "$(cd "$root/../shared" && pwd)" "$work/shared"

# build_once NAME SOURCE: prints "NAME LOAD CONFIGURE_S BUILD_S BUILD_CPU_S".
build_once() {
  local name=$1 source=$2 dir="$work/build-$1" load start configured wall user system
  shift 2
  rm -rf "$dir"
  load=$(cut -d' ' -f1 /proc/loadavg)
  start=$(date +%s.%N)
  cmake -S "$source" -B "$dir" -G Ninja -DBUILD_TESTING=OFF -DVORL_BUILD_REFERENCE=OFF \
        "$@" >/dev/null
  configured=$(date +%s.%N)
  /usr/bin/time -f '%e %U %S' -o "$work/time" cmake --build "$dir" --target vorl-suite >/dev/null
  read -r wall user system <"$work/time"
  awk -v n="$name" -v l="$load" -v a="$start" -v b="$configured" -v w="$wall" -v u="$user" \
      -v s="$system" 'BEGIN { printf "%s %s %.1f %.1f %.1f\n", n, l, b - a, w, u + s }'
  rm -rf "$dir"
}

shift_args=("$@")
echo "base $base_rev ($(git -C "$root" rev-parse --short "$base_commit")), current $root;" \
     "$runs builds each, alternately; compiler: ${CXX:-c++}"
echo "tree load configure_s build_s build_cpu_s"
for ((i = 0; i < runs; i++)); do
  build_once base "$work/base" "${shift_args[@]}"
  build_once current "$root" "${shift_args[@]}"
done | tee "$work/results"

median() {  # median of column $2 for tree $1
  awk -v tree="$1" -v col="$2" '$1 == tree { print $col }' "$work/results" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "medians       load  configure_s  build_s  build_cpu_s"
for tree in base current; do
  printf '%-12s %5s %12s %8s %12s\n' "$tree" "$(median "$tree" 2)" "$(median "$tree" 3)" \
         "$(median "$tree" 4)" "$(median "$tree" 5)"
done
awk -v b="$(median base 4)" -v c="$(median current 4)" -v bc="$(median base 5)" \
    -v cc="$(median current 5)" \
    'BEGIN { printf "ratio current / base: build %.2f, build CPU %.2f\n", c / b, cc / bc }'
