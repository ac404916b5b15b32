#!/usr/bin/env bash
# The Windows phase: cross-builds with MinGW-w64 (scripts/build-windows.sh) and runs under Wine,
# in one Wine prefix made for the phase and removed at its end: the process layer's Windows
# tests (the command-line table through CreateProcessW, spawning, streams, exit codes, kills,
# the run's job and watchdog), the reference vorl.exe's core tests and its contract checks (tests/vorl/wine_contract.sh),
# then the suite against vorl.exe, which must pass and leave no sandbox in the temporary folder,
# then vorl-suite-report.exe on the suite's results (shards merged, a missing shard refused, a
# page), a page of a Linux run (of the plain tree's programs, built when missing) and the
# Windows run side by side, then rows of the fault table against the suite.
#   scripts/test-windows.sh [BUILD_DIR]     (default build-windows/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-windows"}
start=$SECONDS

"$root/scripts/build-windows.sh" "$dir"
# shellcheck source=wine-commands.sh
. "$root/scripts/wine-commands.sh"
export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vorl-wine-prefix.XXXXXX")
export WINEPREFIX
cleanup() {
  "$wine_server" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# The first start in a new prefix takes many seconds: one Wine server serves the whole phase.
"$wine_server" -p
"$wine_loader" cmd /c exit >/dev/null 2>&1 || true

echo "== process layer (Windows) under Wine"
"$wine_loader" "$dir/tests/windows/process_windows_tests.exe" </dev/null
echo "== reference vorl.exe under Wine"
"$root/tests/vorl/wine_contract.sh" "$dir/vorl/vorl.exe"
echo "== vorl-suite.exe --help names what Windows reads and sends"
help=$("$wine_loader" "$dir/suite/vorl-suite.exe" --help </dev/null)
for expected in 'TEST_TMPDIR, TMP, TEMP' 'Ctrl-C or Ctrl-Break ends' 'exits with 130 or 143' \
  'a second Ctrl-C'; do
  if ! grep -qF -- "$expected" <<<"${help//$'\n'/ }"; then
    echo "vorl-suite.exe --help lacks \"$expected\"" >&2
    exit 1
  fi
done
# Windows paths of the files of this phase, for the programs under Wine.
windows_path() { echo "Z:${1//\//\\}"; }
results="$WINEPREFIX/drive_c/vorl results"
mkdir -p "$results"
echo "== vorl-suite.exe against vorl.exe under Wine"
"$wine_loader" "$dir/suite/vorl-suite.exe" --json "$(windows_path "$results/full.json")" </dev/null
# The sandboxes are folders ".tmp" plus six characters in the Windows temporary folder.
left=$(find "$WINEPREFIX/drive_c/users" -name '.tmp*' -print)
if [[ -n $left ]]; then
  echo "vorl-suite.exe left sandboxes behind:" >&2
  echo "$left" >&2
  exit 1
fi
echo "== vorl-suite.exe with a tool and a temporary folder named with blanks and non-ASCII letters"
# Both cross the system boundary as UTF-16 and must reach the tool and the files byte for byte.
awkward="$WINEPREFIX/drive_c/vörl tools ü"
mkdir -p "$awkward/temp ß ä"
cp "$dir/vorl/vorl.exe" "$awkward/vorl tool ö.exe"
TEST_TMPDIR='C:\vörl tools ü\temp ß ä' "$wine_loader" "$dir/suite/vorl-suite.exe" \
  --vorl 'C:\vörl tools ü\vorl tool ö.exe' </dev/null
if [[ -n $(ls -A "$awkward/temp ß ä") ]]; then
  echo "vorl-suite.exe left sandboxes behind in $awkward/temp ß ä" >&2
  exit 1
fi
echo "== vorl-suite-report.exe under Wine: two shards merged, a missing shard refused, a page"
report=("$wine_loader" "$dir/report/vorl-suite-report.exe")
for k in 1 2; do
  "$wine_loader" "$dir/suite/vorl-suite.exe" --shard "$k/2" -q \
    --json "$(windows_path "$results/shard-$k.json")" </dev/null >/dev/null
done
"${report[@]}" merge "$(windows_path "$results/shard-1.json")" \
  "$(windows_path "$results/shard-2.json")" -o "$(windows_path "$results/merged.json")" \
  --junit "$(windows_path "$results/merged.xml")" </dev/null
status=0
"${report[@]}" merge "$(windows_path "$results/shard-1.json")" \
  -o "$(windows_path "$results/refused.json")" </dev/null 2>"$results/refused.txt" || status=$?
if [[ $status != 2 || -e $results/refused.json ]] ||
  ! grep -q 'shard 2 of 2 is missing' "$results/refused.txt"; then
  echo "vorl-suite-report.exe merged a run with a shard missing (status $status):" >&2
  cat "$results/refused.txt" >&2
  exit 1
fi
"${report[@]}" html "$(windows_path "$results/merged.json")" "$(windows_path "$results/full.json")" \
  -o "$(windows_path "$results/page.html")" </dev/null
for expected in '"platform":"windows-x86_64"' '"event":"ok","passed":22,'; do
  if ! grep -qF -- "$expected" "$results/merged.json"; then
    echo "the merged results lack $expected" >&2
    exit 1
  fi
done
if [[ $(grep -c 'class="test-row"' "$results/page.html") != 22 ]] ||
  ! grep -qF '<property name="platform" value="windows-x86_64"/>' "$results/merged.xml"; then
  echo "vorl-suite-report.exe wrote a page without the 22 tests' rows, or a JUnit report without the platform" >&2
  exit 1
fi
echo "== one page of a Linux run and the Windows run, side by side"
# The Linux programs of the plain tree (built here when that tree has not been configured yet).
linux=${VORL_LINUX_BUILD:-"$root/build"}
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$linux" -G Ninja -DVORL_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$linux" --parallel "$(nproc)" --target vorl-suite vorl vorl-suite-report >/dev/null
"$linux/suite/vorl-suite" --vorl "$linux/vorl/vorl" -q --json "$results/linux.json" >/dev/null
"$linux/report/vorl-suite-report" html "$results/linux.json" "$results/full.json" \
  -o "$results/platforms.html"
# Read as HTML, the page's column headings name both platforms, each with 22 passed, and every
# one of the 22 rows has a passing cell in both columns.
page_value() { xmllint --html --xpath "$1" "$results/platforms.html" 2>/dev/null; }
platforms=$(page_value '//th[@data-run]/span[@class="run-platform"]/text()' | tr '\n' ' ')
counts=$(page_value '//th[@data-run]/span[@class="run-counts"]/text()' | tr '\n' ' ')
passing=$(page_value 'count(//tr[@class="test-row"]/td[@class="cell"][@data-status="passed"])')
if [[ ! $platforms =~ ^linux-[a-z0-9_]+\ windows-x86_64\ $ ]] ||
  [[ $counts != "22 passed, 0 failed 22 passed, 0 failed " ]] || [[ $passing != 44 ]]; then
  echo "the page of the Linux and the Windows run lacks a platform's column: platforms" \
    "\"$platforms\", counts \"$counts\", $passing passing cells (not 44)" >&2
  exit 1
fi
echo "== rows of the fault table under Wine"
# The suite must catch faults on Windows, not only pass: a few rows of tests/faults' table that
# mean the same there (exit codes, markers on the wrong stream, a poller's output).
VORL_REFERENCE=$(windows_path "$dir/vorl/vorl.exe") "$wine_loader" \
  "$dir/tests/windows/fault_rows_check.exe" "$(windows_path "$dir/suite/vorl-suite.exe")" \
  "$(windows_path "$dir/tests/faults/vorl-faulty.exe")" list_exits_1 list_notice_lower_case \
  stop_marker_on_stdout deliver_missing_target_exits_0 poll_reply_to_only wake_exits_1 </dev/null
echo "== Windows phase took $((SECONDS - start)) s"
