#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing when all are present. Needs root
# (or sudo) only when something is missing.
#   scripts/install-deps.sh          what the suite and the reference vorl need to build
#   scripts/install-deps.sh --tests    that, and what the project's tests, benchmarks and
#                                      package (manual pages, cpack's dependency list, lintian)
#                                      and the clang build and clang-tidy phases need, with
#                                      chromium (the pages checked in a real browser) and
#                                      yamllint and yaml-cpp (the CI recipes in docs/ci/)
#   scripts/install-deps.sh --windows  that, and the MinGW-w64 cross compiler and Wine, for
#                                      scripts/build-windows.sh (GoogleTest from its sources),
#                                      and xmllint, which reads a page in the Windows phase
set -euo pipefail

packages=(g++ cmake ninja-build nlohmann-json3-dev)
case "${1:-}" in
  "") ;;
  --tests)
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev hyperfine time stress
               help2man dpkg-dev file lintian clang-19 clang-tidy-19 chromium yamllint
               libyaml-cpp-dev) ;;
  --windows) packages+=(g++-mingw-w64-x86-64-posix wine64 libgtest-dev libxml2-utils) ;;
  *) echo "usage: $0 [--tests|--windows]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
