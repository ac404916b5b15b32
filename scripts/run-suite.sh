#!/usr/bin/env bash
# The main job: builds the suite and the reference vorl and runs the suite against it.
# Arguments are passed to the suite (name filters, --test-threads N, --vorl PATH, ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DBUILD_TESTING=OFF
exec "$root/build/suite/vorl-suite" "$@"
