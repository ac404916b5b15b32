#!/usr/bin/env bash
# The Windows phase: cross-builds with MinGW-w64 (scripts/build-windows.sh) and runs under Wine,
# in one Wine prefix made for the phase and removed at its end: the process layer's contract
# (tests/process: the command-line table through CreateProcessW, spawning, streams, exit codes,
# kills, the run's job and watchdog, files, interrupts), the runner's and the fixture's Windows
# tests, the reference vorl.exe's core tests and its contract checks (tests/vorl/wine_contract.sh),
# then the suite against vorl.exe, which must pass and leave no sandbox in the temporary folder,
# then the suite again while a scanner holds each fresh file for a moment (against vorl.exe and
# against a tool that leaves a tree deeper than 260 characters), then Ctrl-C pressed at the
# suite's console (130, interrupted, nothing left), then vorl-suite-report.exe on the suite's
# results (shards merged, a missing shard refused, a page), a page of a Linux run (of the plain
# tree's programs, built when missing) and the Windows run side by side, then rows of the fault
# table against the suite.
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
# Wine starts its debugger for every program that crashes, whatever the program's error mode
# (Windows opens no window for a child of the suite: it inherits SEM_NOGPFAULTERRORBOX); with
# no debugger named, a crash ends the program at once, as on Windows.
"$wine_loader" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
  /d '' /f >/dev/null 2>&1

echo "== the process layer's contract under Wine"
# The end of every child enters the run's stopping state, after which nothing starts: its test
# runs last, on its own.
"$wine_loader" "$dir/tests/process/process_tests.exe" --gtest_filter=-RunEnd.EndingAllChildren* \
  </dev/null
"$wine_loader" "$dir/tests/process/process_tests.exe" --gtest_filter=RunEnd.EndingAllChildren* \
  </dev/null
echo "== the runner and the fixture on Windows under Wine"
"$wine_loader" "$dir/tests/windows/windows_tests.exe" </dev/null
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
# ---- Removal under a scanner and past 260 characters ----
echo "== vorl-suite.exe while a scanner holds each fresh file for 300 ms, then with a tool that leaves a tree past 260 characters"
# A program outside the run opens each new file in the temporary folder once, for reading and
# without delete sharing, for 300 ms, as virus scanners and indexers do. Under it the suite must
# pass, warn of nothing and leave no sandbox: against vorl.exe, then against a tool that leaves a
# tree deeper than 260 characters in its home.
removal_start=$SECONDS
scanner_input="$WINEPREFIX/scanner-input"
scanner_output="$WINEPREFIX/scanner.txt"
mkfifo "$scanner_input"
"$wine_loader" "$dir/tests/windows/scanner.exe" 300 <"$scanner_input" >"$scanner_output" &
scanner=$!
exec {scanner_stop}>"$scanner_input"
until grep -q '^watching' "$scanner_output"; do
  if ! kill -0 "$scanner" 2>/dev/null; then
    echo "the scanner did not start" >&2
    exit 1
  fi
  sleep 0.1
done
deep_log="$WINEPREFIX/deep-tool.log"
for tool in vorl deep; do
  options=()
  [[ $tool == deep ]] && options=(--vorl "$(windows_path "$dir/tests/windows/deep_home_vorl.exe")")
  status=0
  out=$(DEEP_TREE_LOG=$(windows_path "$deep_log") "$wine_loader" "$dir/suite/vorl-suite.exe" \
    "${options[@]}" </dev/null 2>&1) || status=$?
  left=$(find "$WINEPREFIX/drive_c/users" -name '.tmp*' -print)
  if [[ $status != 0 || $out != *"22 passed; 0 failed"* || $out == *warning* || -n $left ]]; then
    echo "under the scanner ($tool): status $status, sandboxes left: ${left:-none}" >&2
    echo "$out" >&2
    exit 1
  fi
done
exec {scanner_stop}>&-
wait "$scanner"
held=$(sed -n 's/^held \([0-9]*\) files/\1/p' "$scanner_output")
deepest=$(sed -n 's/^deep tree: \([0-9]*\) characters/\1/p' "$deep_log" | sort -n | tail -1)
if [[ ${held:-0} -lt 100 || ${deepest:-0} -le 260 ]]; then
  echo "the scanner held ${held:-no} files, the deepest tree had ${deepest:-no} characters" >&2
  exit 1
fi
echo "the scanner held $held files; the tool left trees of $deepest characters ($((SECONDS - removal_start)) s)"
# ---- end of the removal checks ----
echo "== Ctrl-C at its console stops vorl-suite.exe in order: 130, the interrupted report, nothing left"
# Wine 8 delivers Ctrl-C to a console of the launcher's own, not Ctrl-Break
# (GenerateConsoleCtrlEvent fails): process_tests hands Ctrl-Break to the handler itself.
interrupted="$WINEPREFIX/drive_c/interrupted run"
mkdir -p "$interrupted"
status=0
TEST_TMPDIR='C:\interrupted run' timeout 120 "$wine_loader" \
  "$dir/tests/windows/ctrl_c_launcher.exe" 'C:\interrupted run' \
  "$(windows_path "$dir/suite/vorl-suite.exe")" --exact deferred_send_does_not_wake_idle_poll \
  </dev/null >"$results/ctrl-c.txt" 2>&1 || status=$?
if [[ $status != 130 ]] || ! grep -q '^test run interrupted by SIGINT' "$results/ctrl-c.txt" ||
  ! grep -A1 '^interrupted:' "$results/ctrl-c.txt" | grep -q deferred_send_does_not_wake_idle_poll ||
  grep -q '^left: ' "$results/ctrl-c.txt" || [[ -n $(ls -A "$interrupted") ]]; then
  echo "Ctrl-C did not stop vorl-suite.exe in order (status $status; sandboxes left:" \
    "$(ls -A "$interrupted" | wc -l)):" >&2
  cat "$results/ctrl-c.txt" >&2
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
# Read as HTML, the page's section of runs names both platforms (its fifth column), each
# column's heading counts 22 passed, and every one of the 22 rows has a passing cell in both
# columns. An XPath that finds nothing makes xmllint fail: that is an empty value here, which the
# check below reports, not an exit of this script.
page_value() { xmllint --html --xpath "$1" "$results/platforms.html" 2>/dev/null || true; }
platforms=$(page_value '//tr[@class="run-row"]/td[5]/text()' | tr '\n' ' ')
counts=$(page_value '//th[@data-run]/span[@class="run-counts"]/text()' | tr '\n' ' ')
passing=$(page_value 'count(//tr[@class="test-row"]/td[@class="cell"][@data-status="passed"])')
if [[ ! $platforms =~ ^linux-[a-z0-9_]+\ windows-x86_64\ $ ]] ||
  [[ $counts != "22 passed, 0 failed, 0 ignored 22 passed, 0 failed, 0 ignored " ]] ||
  [[ $passing != 44 ]]; then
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
