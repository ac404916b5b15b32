#!/usr/bin/env bash
# Builds everything and runs all the project's tests through CTest: once plainly (then packs
# that tree with cpack and checks the package with lintian), then (unless VORL_SANITIZERS=0)
# once under AddressSanitizer+UndefinedBehaviorSanitizer and once under ThreadSanitizer.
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
# The Debian package of the plain tree, as Debian's own checker sees it: no error, no warning.
echo "== package $root/build"
rm -f "$root"/build/vorl-suite_*.deb
(cd "$root/build" && cpack -G DEB >/dev/null)
# lintian leaves temporary files behind in TMPDIR: give it a folder of its own.
lintian_tmp=$(mktemp -d "$root/build/lintian-tmp.XXXXXX")
lintian_status=0
TMPDIR=$lintian_tmp lintian --fail-on error,warning "$root"/build/vorl-suite_*.deb || lintian_status=$?
rm -rf "$lintian_tmp"
[ "$lintian_status" -eq 0 ]
if [ "${VORL_SANITIZERS:-1}" != 0 ]; then
  run_tree "$root/build-asan" -DVORL_SANITIZE=address,undefined
  run_tree "$root/build-tsan" -DVORL_SANITIZE=thread
fi
