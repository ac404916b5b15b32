#!/usr/bin/env bash
# Runs the Windows build of the reference vorl under Wine through the main paths of its
# contract, in a home whose path holds spaces and non-ASCII letters, and prints one line per
# check; first the cross-built core tests (vorl_core_tests.exe) when they are there. Exits 1
# when a check failed. Needs Wine (scripts/install-deps.sh --windows); everything it makes,
# its Wine prefix included (unless WINEPREFIX names the caller's), is removed at the end.
#   tests/vorl/wine_contract.sh [PATH_TO_VORL_EXE]   (default: build-windows/vorl/vorl.exe)
set -euo pipefail

exe=$(realpath "${1:-"$(dirname "$0")/../../build-windows/vorl/vorl.exe"}")
[ -f "$exe" ] || { echo "no vorl.exe at $exe (run scripts/build-windows.sh)" >&2; exit 2; }
# shellcheck source=../../scripts/wine-commands.sh
. "$(dirname "$0")/../../scripts/wine-commands.sh"
wine=$wine_loader

export WINEDEBUG=-all
# A caller's prefix (the Windows phase runs several programs in one) is used and left to it.
own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
  own_prefix=$(mktemp -d "${TMPDIR:-/tmp}/vorl-wine-prefix.XXXXXX")
  WINEPREFIX=$own_prefix
fi
export WINEPREFIX
work=$(mktemp -d "${TMPDIR:-/tmp}/vorl-wine-run.XXXXXX")
pollers=()
cleanup() {
  for pid in "${pollers[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  if [ -n "$own_prefix" ]; then
    "$wine_server" -k 2>/dev/null || true
    rm -rf "$own_prefix"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# One Wine server for all the runs: the first start in a new prefix takes many seconds. A
# caller's prefix has its server already.
if [ -n "$own_prefix" ]; then
  "$wine_server" -p
  "$wine" cmd /c exit >/dev/null 2>&1 || true
fi

home="$work/J$(printf '\xc3\xb6')rg $(printf '\xc3\x9cn\xc3\xafc\xc3\xb8d\xc3\xa9') home"
mkdir -p "$home"
win_home="Z:${home//\//\\}"
data_home="$home/.qel"
export QEL_HOME="$win_home\\.qel"
unset VORL_SESSION_ID

failures=0
pass() { printf 'ok      %s\n' "$1"; }
# A failed check shows what the last run of vorl.exe gave, to tell a fault from a flake.
fail() {
  printf 'FAILED  %s\n' "$1"
  printf '        exit %s; stdout: %q; stderr: %q\n' "${code:-}" "${out:-}" "${err:-}"
  failures=$((failures + 1))
}
check() { if eval "$2"; then pass "$1"; else fail "$1"; fi; }

# vorl STDIN ARGS...: runs vorl.exe; its streams land in $out and $err, its status in $code.
vorl() {
  local input=$1
  shift
  code=0
  printf '%s' "$input" | "$wine" "$exe" "$@" >"$work/out" 2>"$work/err" || code=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# start_poll NAME ARGS...: a background vorl.exe whose streams go to $work/NAME.out|.err.
start_poll() {
  local name=$1
  shift
  "$wine" "$exe" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err" &
  poller=$!
  pollers+=("$poller")
}

# wait_for_text FILE TEXT SECONDS: true once FILE holds TEXT.
wait_for_text() {
  local deadline=$((SECONDS + $3))
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# wait_for_exit PID SECONDS: true once PID ended within SECONDS; $poll_code holds its status.
wait_for_exit() {
  local deadline=$(($(date +%s%N) + $2 * 1000000000))
  while kill -0 "$1" 2>/dev/null; do
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.02
  done
  poll_code=0
  wait "$1" || poll_code=$?
}

core_tests=$(dirname "$exe")/../tests/vorl/vorl_core_tests.exe
if [ -f "$core_tests" ]; then
  if "$wine" "$core_tests" </dev/null >"$work/core" 2>&1; then
    skipped=$(sed -n 's/^\[  SKIPPED \] \([A-Za-z.]*\) (.*/\1/p' "$work/core" | tr '\n' ' ')
    pass "the core tests: $(sed -n "s/^\[  PASSED  \] \([0-9]*\).*/\1 passed/p" "$work/core")${skipped:+, skipped: $skipped}"
  else
    fail "the core tests"
    grep -E 'Failure|FAILED|Expected|Which is|Value of' "$work/core" | sed 's/^/        /'
  fi
fi

vorl "" list
check "list on an empty home: exit 0, empty stdout, \"No vorls.\"" \
  '[ "$code" -eq 0 ] && [ -z "$out" ] && [[ "$err" == *"No vorls."* ]]'

vorl "" setup testid
check "setup: READY:testid and vorlery/testid/ready" \
  '[ "$code" -eq 0 ] && [[ "$err" == *"READY:testid"* ]] && [ -f "$data_home/vorlery/testid/ready" ]'
vorl "" list
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z'
check "list after setup: the perch's whole line" \
  '[ "$code" -eq 0 ] && [ -z "$err" ] && [[ "$out" =~ ^testid\ state=listener\ pid=[0-9]+\ session=\ started=$stamp$ ]]'

vorl "hello" deliver testid sender
check "deliver to a perch: SENT:testid" '[ "$code" -eq 0 ] && [[ "$err" == *"SENT:testid"* ]]'
vorl "lost?" deliver nobody sender
check "deliver without a perch: NO_PERCH:nobody, exit 1" \
  '[ "$code" -eq 1 ] && [[ "$err" == *"NO_PERCH:nobody"* ]]'
vorl "" poll testid --timeout 5
check "poll prints the pending message" \
  '[ "$code" -eq 0 ] && [ "$out" = "$(printf "__REPLY_TO__:sender\nhello")" ]'

vorl "" setup asker
vorl "question" deliver testid asker
vorl "answer" reply asker testid
check "reply: REPLIED:asker" '[ "$code" -eq 0 ] && [[ "$err" == *"REPLIED:asker"* ]]'
vorl "" poll asker --timeout 5
check "the reply reaches the asker" '[ "$out" = "$(printf "__REPLY_TO__:testid\nanswer")" ]'
vorl "again" reply asker testid
check "reply with nothing to answer: NO_MESSAGES:asker, exit 1" \
  '[ "$code" -eq 1 ] && [[ "$err" == *"NO_MESSAGES:asker"* ]]'

# Every other perch of the session hears a commune; reboot takes the caller's session.
for id in c1 c2 c3; do VORL_SESSION_ID=S vorl "" setup "$id"; done
vorl "all hands" live commune c1
check "live commune: a SENT line for each other perch of the session" \
  '[ "$code" -eq 0 ] && [ "$err" = "$(printf "SENT:c2\nSENT:c3\nCOMMUNED:c1 reached 2 perches")" ]'
VORL_SESSION_ID=T vorl "" reboot c3
check "reboot with VORL_SESSION_ID set takes that session" \
  '[ "$code" -eq 0 ] && grep -qF "\"session_id\":\"T\"" "$data_home/vorlery/c3/info.json"'
vorl "" stop c1
vorl "" stop c2
vorl "" stop c3

# A body past 1 MiB is spilled to a temporary file and still comes back whole.
big=$(head -c 2100000 /dev/zero | tr '\0' s)
vorl "$big" deliver asker big
vorl "" poll asker --timeout 5
check "a body past 1 MiB comes back whole" \
  '[ "$code" -eq 0 ] && [ "$out" = "$(printf "__REPLY_TO__:big\n%s" "$big")" ]'

for args in "send target" "reply target" "reboot" "live signoff" "live commune" \
  "live psyche-download"; do
  # shellcheck disable=SC2086
  vorl "body" $args
  check "$args without VORL_SESSION_ID: \"Could not determine your perch\", exit 1" \
    '[ "$code" -eq 1 ] && [[ "$err" == *"Could not determine your perch"* ]]'
done

# expect_woken NAME EXPECTED WHAT: the poller NAME ends within 2 s from now, with exit 0 and
# EXPECTED on its standard output.
expect_woken() {
  local name=$1 expected=$2 since
  since=$(date +%s%N)
  if wait_for_exit "$poller" 2; then
    took=$((($(date +%s%N) - since) / 1000000))
    check "$3 (${took} ms), exit 0" \
      '[ "$poll_code" -eq 0 ] && [ "$(cat "$work/$name.out")" = "$expected" ]'
  else
    fail "$3 within 2 s"
  fi
}

start_poll woken poll woken --setup
if wait_for_text "$work/woken.err" "WAITING:woken" 30; then
  check "poll --setup registers the poller: READY:woken" 'grep -qF "READY:woken" "$work/woken.err"'
  vorl "wake up" deliver woken sender
  expect_woken woken "$(printf "__REPLY_TO__:sender\nwake up")" \
    "a waiting poll is woken by deliver after it ended"
else
  fail "poll --setup says WAITING:woken within 30 s"
fi

start_poll deferred poll parent --setup
if wait_for_text "$work/deferred.err" "WAITING:parent" 30; then
  vorl "DEFERRED" send parent notifier --deferred
  sleep 1.5
  check "a deferred send leaves the poller idle and silent for 1.5 s" \
    'kill -0 "$poller" 2>/dev/null && [ ! -s "$work/deferred.out" ]'
  vorl "REAL" send parent notifier
  expect_woken deferred "$(printf "__REPLY_TO__:notifier\nDEFERRED\n__REPLY_TO__:notifier\nREAL")" \
    "then a normal send ends it with both bodies"
else
  fail "poll --setup says WAITING:parent within 30 s"
fi

start_poll doomed poll testid
if wait_for_text "$work/doomed.err" "WAITING:testid" 30; then
  vorl "" stop testid
  check "stop: STOPPED:testid, folder gone" \
    '[ "$code" -eq 0 ] && [[ "$err" == *"STOPPED:testid"* ]] && [ ! -e "$data_home/vorlery/testid" ]'
  if wait_for_exit "$poller" 5; then
    check "stop ends a waiting poll with exit 4" '[ "$poll_code" -eq 4 ]'
  else
    fail "stop ends a waiting poll within 5 s"
  fi
else
  fail "poll says WAITING:testid within 30 s"
fi

# A poller killed while it prints (its reader stalls on a full pipe) leaves its claim; the
# next poll puts the message back and prints it whole.
vorl "" setup crash
body=$(head -c 300000 /dev/zero | tr '\0' b)
vorl "$body" deliver crash f
mkfifo "$work/stall"
exec 7<>"$work/stall"
"$wine" "$exe" poll crash </dev/null >&7 2>/dev/null &
stalled=$!
pollers+=("$stalled")
deadline=$((SECONDS + 30))
until compgen -G "$data_home/vorlery/crash/.claimed-*" >/dev/null || [ "$SECONDS" -ge "$deadline" ]; do
  sleep 0.05
done
check "a poller whose reader stalls holds a claim" \
  'compgen -G "$data_home/vorlery/crash/.claimed-*" >/dev/null'
kill -9 "$stalled"
wait "$stalled" 2>/dev/null || true
exec 7>&-
vorl "" poll crash --timeout 5
check "a message claimed by a killed poller is printed again, whole" \
  '[ "$code" -eq 0 ] && [ "$out" = "$(printf "__REPLY_TO__:f\n%s" "$body")" ]'

# Three senders and two polling loops at once: every message arrives exactly once.
vorl "" setup sink
drain() { # drain N: polls until the senders are done and the inbox is empty
  : >"$work/drained$1"
  until [ -e "$work/senders-done" ] && [ "${last:-0}" -eq 3 ]; do
    last=0
    "$wine" "$exe" poll sink --timeout 2 </dev/null >>"$work/drained$1" 2>/dev/null || last=$?
    printf '\n' >>"$work/drained$1"
  done
}
drain 1 &
drainers=($!)
drain 2 &
drainers+=($!)
senders=()
for s in 1 2 3; do
  (for m in $(seq 1 15); do printf 'm %s %s' "$s" "$m" | "$wine" "$exe" deliver sink "s$s" \
    >/dev/null 2>&1; done) &
  senders+=($!)
done
wait "${senders[@]}"
touch "$work/senders-done"
wait "${drainers[@]}"
received=$(cat "$work/drained1" "$work/drained2" | grep '^m ' | sort)
check "concurrent delivery loses and duplicates nothing (45 messages)" \
  '[ "$received" = "$(for s in 1 2 3; do for m in $(seq 1 15); do echo "m $s $m"; done; done | sort)" ]'

vorl "" stop --all
check "stop --all: STOPPED:all, no perch left" \
  '[ "$code" -eq 0 ] && [[ "$err" == *"STOPPED:all"* ]] && [ -z "$(ls -A "$data_home/vorlery")" ]'

# Without QEL_HOME the data home is HOME\.qel, else USERPROFILE\.qel. Wine passes neither of
# the two from Linux to a Windows program (it sets USERPROFILE itself), so a batch file sets
# them, as the suite under Wine sets them when it starts the tool. cmd reads a batch file in
# the OEM code page: these homes are plain ASCII.
win_work="Z:${work//\//\\}"
vorl_from_batch() { # vorl_from_batch SETTINGS...: runs "vorl.exe setup ID" after the settings
  local id=$1
  shift
  {
    printf '@set "QEL_HOME="\r\n'
    for setting in "$@"; do printf '@set "%s"\r\n' "$setting"; done
    printf '@"Z:%s" setup %s\r\n' "${exe//\//\\}" "$id"
  } >"$work/run.bat"
  "$wine" cmd /c "$win_work\\run.bat" </dev/null >"$work/out" 2>"$work/err" || true
}
vorl_from_batch viahome "HOME=$win_work\\from-home" "USERPROFILE=$win_work\\unused"
check "without QEL_HOME: HOME\\.qel" '[ -f "$work/from-home/.qel/vorlery/viahome/ready" ]'
vorl_from_batch viaprofile "HOME=" "USERPROFILE=$win_work\\from-profile"
check "without QEL_HOME and HOME: USERPROFILE\\.qel" \
  '[ -f "$work/from-profile/.qel/vorlery/viaprofile/ready" ]'
vorl_from_batch viaqel "QEL_HOME=$win_work\\qel-first" "HOME=$win_work\\home-second" \
  "USERPROFILE=$win_work\\profile-third"
check "QEL_HOME comes before HOME and USERPROFILE" \
  '[ -f "$work/qel-first/vorlery/viaqel/ready" ] && [ ! -e "$work/home-second" ] && [ ! -e "$work/profile-third" ]'

leftovers=$(find "$home" -name '.*-*' -o -name '.wake-*' | wc -l)
check "nothing hidden left behind in the home" '[ "$leftovers" -eq 0 ]'

echo "$failures failed"
[ "$failures" -eq 0 ]
