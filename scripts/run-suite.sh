#!/usr/bin/env bash
# The main job: builds everything and runs the suite against the bundled reference vorl.
# Arguments are passed to the suite (name filters, --test-threads N, ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/suite/vorl-suite" "$@"
