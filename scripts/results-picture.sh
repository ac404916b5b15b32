#!/usr/bin/env bash
# Makes docs/results-page.png, the README's picture of the page, from two real runs of the suite
# on this machine: against the reference vorl, and against a vorl that forgets one marker
# (tests/faults' vorl-faulty with the fault stop_silent), the first the baseline of the second;
# headless Chromium (scripts/headless-chromium.sh) takes the screenshot.
#   scripts/results-picture.sh [BUILD_DIR]      (default build/, configured with tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target vorl-suite vorl vorl-suite-report vorl-faulty >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vorl-picture.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir main branch
cp "$build/vorl/vorl" main/vorl
cp "$build/tests/faults/vorl-faulty" branch/vorl
"$build/suite/vorl-suite" --vorl main/vorl --label "vorl 1.4 (main)" --json main.json -q >/dev/null
status=0
VORL_FAULT=stop_silent VORL_REFERENCE=$work/main/vorl "$build/suite/vorl-suite" --vorl branch/vorl \
  --label "vorl 1.5-rc1 (branch)" --json branch.json -q >/dev/null || status=$?
[ "$status" = 101 ] || { echo "the faulty run ended with $status, not 101" >&2; exit 1; }

# The two commands docs/results.md shows.
"$build/report/vorl-suite-report" html main.json branch.json -o results.html
"$root/scripts/headless-chromium.sh" "file://$work/results.html?status=failed" --hide-scrollbars \
  --window-size=1100,760 --screenshot="$root/docs/results-page.png" 2>/dev/null
echo "wrote $root/docs/results-page.png ($(stat -c %s "$root/docs/results-page.png") bytes)"
