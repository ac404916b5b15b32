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
#   scripts/install-deps.sh --release  that, and what scripts/release.sh and its checks use:
#                                      help2man (the manual pages), zip, strip-nondeterminism,
#                                      bubblewrap (the archive run with nothing beside it)
# Without apt-get (Fedora, Arch, macOS) it names what to install by hand and installs nothing.
set -euo pipefail

packages=(g++ cmake ninja-build nlohmann-json3-dev)
case "${1:-}" in
  "") ;;
  --tests)
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev hyperfine time stress
               help2man dpkg-dev file lintian clang-19 clang-tidy-19 chromium yamllint
               libyaml-cpp-dev) ;;
  --windows) packages+=(g++-mingw-w64-x86-64-posix wine64 libgtest-dev libxml2-utils) ;;
  --release)
    packages+=(g++-mingw-w64-x86-64-posix wine64 libgtest-dev libxml2-utils help2man zip unzip
               strip-nondeterminism bubblewrap git file) ;;
  *) echo "usage: $0 [--tests|--windows|--release]" >&2; exit 2 ;;
esac

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
  echo "no apt-get here: install by hand CMake 3.25 or later, Ninja, a C++20 compiler (g++ 12 or" \
       "clang 16 or later), and nlohmann-json for the reference vorl and vorl-suite-report" \
       "(or configure with -DVORL_BUILD_REFERENCE=OFF to build the suite alone)"
  exit 0
fi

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
# Another apt-get, or the system's own updater on a fresh machine, may hold dpkg's lock: apt
# waits for it (up to ten minutes) instead of failing at once.
lock_wait=(-o DPkg::Lock::Timeout=600)
if command -v fuser >/dev/null 2>&1 &&
   fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock >/dev/null 2>&1; then
  echo "waiting for the dpkg lock, which another package manager holds (up to 10 minutes)"
else
  echo "(if another package manager holds the dpkg lock, this waits for it, up to 10 minutes)"
fi
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" update -qq
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
