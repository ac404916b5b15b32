#!/usr/bin/env bash
# Builds everything and runs all the project's checks, in named phases, each printing its time
# and a summary at the end:
#   plain      the GCC tree, all of CTest                                    (always)
#   package    that tree packed with cpack and checked by lintian           VORL_PACKAGE=0
#   asan       AddressSanitizer+UndefinedBehaviorSanitizer tree, CTest      VORL_SANITIZERS=0
#   tsan       ThreadSanitizer tree, CTest                                  VORL_SANITIZERS=0
#   clang      the clang-19 tree, each target one unity batch, CTest but the
#              verdicts                                                    VORL_CLANG=0
#   tidy       clang-tidy-19 over the sources of our rooms (.clang-tidy)   VORL_TIDY=0
#   portable   scripts/test-portable.sh: the portable POSIX tree             VORL_PORTABLE=0
#   windows    scripts/test-windows.sh: the MinGW-w64 tree under Wine       VORL_WINDOWS=0
#   release    scripts/release.sh once into build-release/dist, checked by   VORL_RELEASE=0
#              scripts/check-release.sh (bwrap, Wine, the source built without git): 6 min
#              wall, 3.7 processor-min on the shared 2-core machine; the two-build
#              reproducibility check is scripts/release-reproducible.sh, not run here
# Setting a variable to 0 skips its phases. The fault and variation tables prove the suite's
# verdicts by starting thousands of tool processes: the plain tree runs them; the sanitizer
# trees leave them out (VORL_VERDICT_TABLES=OFF) and the clang tree builds them but does not
# run them, as a verdict does not depend on the compiler that built the suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# The processor time, in whole seconds, that this script's finished children have used so far
# (user and system: the second line of the `times` builtin, "0m1.5s 0m0.2s"), into
# cpu_seconds. `times` must run in this shell, not a subshell, which would report only its own
# children: its output goes through a file.
times_file=$(mktemp)
cpu_seconds=0
count_cpu_seconds() {
  local user system
  times >"$times_file"
  { read -r _; read -r user system; } <"$times_file"
  cpu_seconds=$(awk -v u="$user" -v s="$system" \
    'function secs(t, p) { split(t, p, /[ms]/); return p[1] * 60 + p[2] }
     BEGIN { printf "%d\n", secs(u) + secs(s) }')
}

summary=()
print_summary() {
  rm -f "$times_file"
  [ ${#summary[@]} -eq 0 ] && return
  echo "== summary"
  printf '  %s\n' "${summary[@]}"
}
trap print_summary EXIT

# phase NAME SKIP_VARIABLE COMMAND...: runs COMMAND as the phase NAME unless SKIP_VARIABLE is 0.
# A phase's time is given in wall-clock seconds and in processor seconds: on a machine shared
# with other work, the second compares runs better.
phase() {
  local name=$1 skip_variable=$2 start cpu_start took
  shift 2
  if [ -n "$skip_variable" ] && [ "${!skip_variable:-1}" = 0 ]; then
    summary+=("$(printf '%-9s skipped (%s=0)' "$name" "$skip_variable")")
    return
  fi
  echo "== phase $name"
  start=$SECONDS
  count_cpu_seconds
  cpu_start=$cpu_seconds
  summary+=("$(printf '%-9s failed' "$name")")
  "$@"
  unset 'summary[-1]'
  count_cpu_seconds
  took=$(printf '%5d s (processor %5d s)' $((SECONDS - start)) $((cpu_seconds - cpu_start)))
  summary+=("$(printf '%-9s %s' "$name" "$took")")
  echo "== phase $name took $took"
}

# build_and_test DIR [CMAKE_ARGS...]: builds the tree DIR with the tests and runs its CTest
# (with CTEST_ARGS, an array, added to the ctest command line).
build_and_test() {
  local dir=$1
  shift
  "$root/scripts/build.sh" "$dir" -DBUILD_TESTING=ON "$@"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" "${ctest_args[@]}"
}
ctest_args=()

# The Debian package of the plain tree, as Debian's own checker sees it: no error, no warning.
package() {
  rm -f "$root"/build/vorl-suite_*.deb
  (cd "$root/build" && cpack -G DEB >/dev/null)
  # lintian leaves temporary files behind in TMPDIR: give it a folder of its own.
  local lintian_tmp status=0
  lintian_tmp=$(mktemp -d "$root/build/lintian-tmp.XXXXXX")
  TMPDIR=$lintian_tmp lintian --fail-on error,warning "$root"/build/vorl-suite_*.deb || status=$?
  rm -rf "$lintian_tmp"
  return "$status"
}

# The clang tree builds everything, warnings as errors, and runs the tests whose outcome can
# depend on the compiler: every test but the fault and variation tables, which judge tools
# with the suite's verdicts (proven in the plain tree) and take most of CTest's time. It
# compiles each target as one unity batch, which checks that a file-local name is unique within
# its target: a repeated one fails the build (CMakeLists.txt, VORL_UNITY_BATCH_SIZE).
clang_tree() {
  local ctest_args=(--label-exclude '^(faults|variations)$')
  CC=clang-19 CXX=clang++-19 build_and_test "$root/build-clang" -DVORL_UNITY_BATCH_SIZE=0
}

# clang-tidy over the .cpp files of our rooms, from the compile commands of a tree that is only
# configured, with each source on its own (no unity batches): clang-tidy parses every source
# alone, which also proves that each includes what it uses. Those sources include no generated
# file. Not over tests/: twice the files, for checks that matter less in code that only runs in
# our own CI.
tidy() {
  local dir=$root/build-tidy
  CC=clang-19 CXX=clang++-19 cmake -S "$root" -B "$dir" -G Ninja -DVORL_WERROR=ON \
    -DBUILD_TESTING=ON -DVORL_UNITY_BUILD=OFF >/dev/null
  run-clang-tidy-19 -quiet -p "$dir" -j "$jobs" -warnings-as-errors='*' \
    "^$root/(suite|runner|process|text|version|vorl|report)/.*\\.cpp\$" >"$dir/clang-tidy.log" 2>&1 ||
    { grep -v '^\[ *[0-9]*/[0-9]*\]\|^[0-9]* warnings\? generated\|^Suppressed\|^Use -header-filter' \
        "$dir/clang-tidy.log"; return 1; }
}

# The release, built once from the commit, and its files checked.
release() {
  "$root/scripts/release.sh" "$root/build-release/dist"
  "$root/scripts/check-release.sh" "$root/build-release/dist"
}

phase deps "" "$root/scripts/install-deps.sh" --tests
phase plain "" build_and_test "$root/build"
phase package VORL_PACKAGE package
phase asan VORL_SANITIZERS build_and_test "$root/build-asan" -DVORL_SANITIZE=address,undefined \
  -DVORL_VERDICT_TABLES=OFF
# The reference tool is single-threaded: ThreadSanitizer finds nothing in its own tests.
phase tsan VORL_SANITIZERS build_and_test "$root/build-tsan" -DVORL_SANITIZE=thread \
  -DVORL_VERDICT_TABLES=OFF -DVORL_TOOL_TESTS=OFF
phase clang VORL_CLANG clang_tree
phase tidy VORL_TIDY tidy
phase portable VORL_PORTABLE "$root/scripts/test-portable.sh"
phase windows VORL_WINDOWS "$root/scripts/test-windows.sh"
phase release VORL_RELEASE release
