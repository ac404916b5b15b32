#!/usr/bin/env bash
# What a console of its own (CREATE_NO_WINDOW, as the process layer starts every tool) costs a
# start on Windows: builds bench/console_start_bench.cpp with MinGW-w64 into build-windows/ (or
# BUILD_DIR) and runs it under Wine. Under Wine the console host is Wine's conhost.exe, not
# Windows': the figure is Wine's; only real Windows gives Windows' (run the .exe there).
#   bench/console_start_bench.sh [RUNS] [BUILD_DIR]     (default 200 starts each way)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-200}
dir=${2:-"$root/build-windows"}
"$root/scripts/install-deps.sh" --windows
cmake -S "$root" -B "$dir" -G Ninja -DVORL_WERROR=ON -DBUILD_TESTING=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$dir" --target console_start_bench >/dev/null
# shellcheck source=scripts/wine-commands.sh
. "$root/scripts/wine-commands.sh"
export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vorl-wine-prefix.XXXXXX")
export WINEPREFIX
trap '"$wine_server" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
"$wine_server" -p
"$wine_loader" cmd /c exit >/dev/null 2>&1 || true
echo "under Wine ($("$wine_loader" --version 2>/dev/null || echo unknown version)):"
"$wine_loader" "$dir/bench/console_start_bench.exe" "$runs" </dev/null
