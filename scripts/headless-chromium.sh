#!/usr/bin/env bash
# Opens a page in Debian's headless Chromium with the network closed to it, in a fresh profile
# that is removed afterwards, for a bounded time, and leaves no browser process behind.
#   scripts/headless-chromium.sh URL CHROMIUM_OPTION...
# e.g. `--dump-dom` (the page's DOM after its script ran, on standard output) or
# `--screenshot=FILE --window-size=1200,800`. Chromium gets VORL_CHROMIUM_SECONDS seconds
# (default 60), then SIGTERM, then SIGKILL 5 s later; the exit status is Chromium's (124 when
# it ran out of time; 3 when no chromium is installed).
#
# Where namespaces can be made (as root, or as a user where user namespaces are allowed), the
# browser runs in a network namespace of its own, which has no interface but a loopback that is
# down, and in a process namespace of its own, so that every process it starts (the crash
# handler leaves the browser's session) ends when it ends. Elsewhere it is told to use a proxy
# at a closed local port and to resolve no name, and what it left is found by a variable only
# this run has and ended.
set -euo pipefail
url=$1
shift
if ! command -v chromium >/dev/null; then
  echo "chromium is not installed (scripts/install-deps.sh --tests installs it)" >&2
  exit 3
fi

profile=$(mktemp -d "${TMPDIR:-/tmp}/vorl-chromium.XXXXXX")
marker="VORL_CHROMIUM_RUN=$profile"

# Ends every process whose environment holds this run's marker, and waits until they are gone.
end_leftovers() {
  local environ pid left=()
  for environ in $(grep -lxzF -- "$marker" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}
    left+=("${pid%/environ}")
  done
  [ ${#left[@]} -eq 0 ] && return
  kill -KILL "${left[@]}" 2>/dev/null || true
  for pid in "${left[@]}"; do
    while [ -e "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; do
      sleep 0.05
    done
  done
}
cleanup() {
  end_leftovers
  rm -rf "$profile"
}
trap cleanup EXIT

browser=(chromium --headless --no-sandbox --disable-gpu --no-first-run
         --disable-background-networking --disable-component-update --disable-sync
         --disable-quic --disable-default-apps --disable-extensions --disable-crash-reporter
         --user-data-dir="$profile")
jail=()
for candidate in "unshare --net --pid --fork --kill-child" \
  "unshare --user --map-root-user --net --pid --fork --kill-child"; do
  read -ra try <<<"$candidate"
  if "${try[@]}" true 2>/dev/null; then
    jail=("${try[@]}" --)
    break
  fi
done
if [ ${#jail[@]} -eq 0 ]; then
  browser+=(--proxy-server=http://127.0.0.1:9 '--host-resolver-rules=MAP * ~NOTFOUND')
fi

status=0
env "$marker" "${jail[@]}" timeout -k 5 "${VORL_CHROMIUM_SECONDS:-60}" \
  "${browser[@]}" "$@" "$url" </dev/null || status=$?
exit "$status"
