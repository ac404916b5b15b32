#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build-windows/ (or BUILD_DIR), linked
# statically so that each .exe needs nothing beside it. Installs what it needs first.
#   scripts/build-windows.sh [BUILD_DIR]
# Run the results with Wine, e.g.:
#   WINEPREFIX=$(mktemp -d) WINEDEBUG=-all /usr/lib/wine/wine64 build-windows/vorl/vorl.exe list
# (Debian's wine64 package puts no wine command on PATH; scripts/wine-commands.sh finds it.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-windows"}

# What is built for Windows, one target a line.
targets=(
  vorl             # build-windows/vorl/vorl.exe
  vorl-suite       # build-windows/suite/vorl-suite.exe, which runs ../vorl/vorl.exe by default
  vorl-suite-report  # build-windows/report/vorl-suite-report.exe
  vorl_core_tests  # build-windows/tests/vorl/vorl_core_tests.exe
  process_tests    # build-windows/tests/process/process_tests.exe and its helper programs
  windows_tests    # build-windows/tests/windows/windows_tests.exe, ctrl_c_launcher.exe, scanner.exe
  vorl-faulty       # build-windows/tests/faults/vorl-faulty.exe
  fault_rows_check  # build-windows/tests/windows/fault_rows_check.exe
)

"$root/scripts/install-deps.sh" --windows
cmake -S "$root" -B "$dir" -G Ninja -DVORL_WERROR=ON -DBUILD_TESTING=ON \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
