#!/usr/bin/env bash
# Builds everything and runs all the project's tests through CTest: once plainly, then (unless
# VORL_SANITIZERS=0) once under AddressSanitizer+UndefinedBehaviorSanitizer and once under
# ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --tests
jobs=$(nproc)

run_tree() {
  local dir=$1
  shift
  echo "== build $dir $*"
  "$root/scripts/build.sh" "$dir" -DBUILD_TESTING=ON "$@"
  echo "== test $dir"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

run_tree "$root/build"
if [ "${VORL_SANITIZERS:-1}" != 0 ]; then
  run_tree "$root/build-asan" -DVORL_SANITIZE=address,undefined
  run_tree "$root/build-tsan" -DVORL_SANITIZE=thread
fi
