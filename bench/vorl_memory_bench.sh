#!/usr/bin/env bash
# Peak memory (maximum resident set) of the reference vorl on large inputs: a 200 MB message
# delivered, downloaded and polled (checked byte for byte), and `list` over a 100 MB info.json.
# Target: at most 64 MiB for every command. Usage: bench/vorl_memory_bench.sh [PATH_TO_VORL]
set -euo pipefail

vorl=${1:-"$(dirname "$0")/../build/vorl/vorl"}
[ -x "$vorl" ] || { echo "no vorl executable at $vorl (pass its path)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is not installed" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorl-memory-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QEL_HOME="$work/.qel"
unset VORL_SESSION_ID
limit_kb=$((64 * 1024))
failed=0

# Runs one command under GNU time and reports its peak on descriptor 3 (the script's standard
# output); "$@" is the command, its standard streams are the caller's.
exec 3>&1
measure() {
  local label=$1
  shift
  /usr/bin/time -f %M -o "$work/peak" "$@"
  local peak
  peak=$(tail -n 1 "$work/peak")
  local verdict=ok
  if [ "$peak" -gt "$limit_kb" ]; then verdict="OVER"; failed=1; fi
  printf '%-34s %8d KiB  %s\n' "$label" "$peak" "$verdict" >&3
}

head -c $((200 * 1024 * 1024)) /dev/urandom >"$work/body"
"$vorl" setup big 2>/dev/null

measure "deliver 200 MB" "$vorl" deliver big sender <"$work/body" 2>/dev/null
measure "live psyche-download 200 MB" "$vorl" live psyche-download big >"$work/download" 2>/dev/null
measure "poll 200 MB" "$vorl" poll big >"$work/polled" 2>/dev/null

# The poll layout: header, the body, and one line feed when the body does not end with one.
{
  printf '__REPLY_TO__:sender\n'
  cat "$work/body"
  [ "$(tail -c 1 "$work/body" | od -An -tx1 | tr -d ' ')" = "0a" ] || printf '\n'
} >"$work/expected"
cmp -s "$work/polled" "$work/expected" || { echo "poll output differs from the body" >&2; failed=1; }
tail -c +"$(($(head -n 1 "$work/download" | wc -c) + 1))" "$work/download" | cmp -s - "$work/expected" ||
  { echo "psyche-download output differs from the body" >&2; failed=1; }
rm -f "$work/polled" "$work/download" "$work/expected"

mkdir -p "$QEL_HOME/vorlery/huge/inbox"
{
  printf '{"vorl_id":"huge","pid":1,"mode":"listen","started":"2026-01-01T00:00:00Z","session_id":"'
  head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' 'x'
  printf '","state":"listener"}'
} >"$QEL_HOME/vorlery/huge/info.json"
measure "list with a 100 MB info.json" "$vorl" list >/dev/null 2>&1

exit "$failed"
