#!/usr/bin/env bash
# The portable POSIX phase: builds the suite, the reference vorl and the process-lifecycle
# tables from their portable POSIX files only (-DVORL_LINUX_EXTRAS=OFF: no Linux-only call, no
# /proc, the system-calling files compiled without _GNU_SOURCE), as macOS and the BSDs would,
# then runs the suite against the reference vorl, the process layer's contract (tests/process)
# and the lifecycle tables in that tree.
#   scripts/test-portable.sh [BUILD_DIR]     (default build-portable/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-portable"}
start=$SECONDS

"$root/scripts/install-deps.sh" --tests
echo "== build $dir (portable POSIX)"
cmake -S "$root" -B "$dir" -G Ninja -DVORL_WERROR=ON -DBUILD_TESTING=ON \
  -DVORL_LINUX_EXTRAS=OFF >/dev/null
# Only what this phase runs: the suite, its tool, the process layer's contract and the lifecycle
# tables, with their helpers.
cmake --build "$dir" --parallel "$(nproc)" --target vorl-suite vorl process_tests lifecycle_tests
echo "== suite $dir/suite/vorl-suite"
"$dir/suite/vorl-suite"
echo "== the process layer's contract and the lifecycle tables $dir"
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" -L 'process|lifecycle' 
echo "== portable phase took $((SECONDS - start)) s"
