#!/usr/bin/env bash
# Checks the files scripts/release.sh made in DIST_DIR (default dist/):
#   - SHA256SUMS matches the three files, and each archive holds what a release publishes;
#   - the Linux archive, unpacked, passes the suite (22 passed, its suite against its vorl) under
#     bwrap with only the unpacked folder, an empty /tmp, /proc and /dev: no /usr, no /lib, no
#     shell; its programs are static;
#   - the Windows zip, unpacked into an empty folder, passes the same under Wine with a fresh
#     prefix; its programs import no DLL but Windows' own;
#   - the source archive has no .git, and a build of it (the suite alone) reports the version and
#     revision of the release's programs.
#   scripts/check-release.sh [DIST_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(realpath "${1:-$root/dist}")
export LC_ALL=C

fail() {
  echo "check-release: $*" >&2
  exit 1
}

cd "$dist"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not match"
source_archive=$(ls vorl-suite-*.tar.gz | grep -v -- '-linux-x86_64\.tar\.gz$')
version=${source_archive#vorl-suite-}
version=${version%.tar.gz}
linux_name=vorl-suite-$version-linux-x86_64
windows_name=vorl-suite-$version-windows-x86_64
[ "$(wc -l <SHA256SUMS)" -eq 3 ] || fail "SHA256SUMS should name three files"

work=$(mktemp -d)
cleanup() {
  # A server that has already gone makes -k fail: that must neither fail the check nor, under
  # set -e, stop this trap before the folder is removed.
  if [ -n "${WINEPREFIX:-}" ] && [ -n "${wine_server:-}" ]; then
    "$wine_server" -k 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# What each archive must hold, under its one top folder.
documents=(README.md docs/install.md docs/results-format.md docs/tests.md)
expect_members() {
  local listing=$1 name=$2 member
  shift 2
  for member in "$@"; do
    grep -qxF "$name/$member" <<<"$listing" || fail "$name lacks $member"
  done
  if grep -vq "^$name/" <<<"$listing"; then fail "$name has members outside $name/"; fi
}

echo "== the Linux archive: members, owners, static programs"
tar -tzf "$linux_name.tar.gz" >"$work/linux.list"
expect_members "$(cat "$work/linux.list")" "$linux_name" bin/vorl-suite bin/vorl-suite-report \
  libexec/vorl-suite/vorl share/man/man1/vorl-suite.1.gz share/man/man1/vorl-suite-report.1.gz \
  share/man/man1/vorl-suite-vorl.1.gz share/bash-completion/completions/vorl-suite \
  share/bash-completion/completions/vorl-suite-report "${documents[@]}"
if tar -tvzf "$linux_name.tar.gz" | awk '$2 != "0/0"' | grep -q .; then
  fail "$linux_name.tar.gz has members not owned by 0/0"
fi
mkdir "$work/linux"
tar -xzf "$linux_name.tar.gz" -C "$work/linux"
linux=$work/linux/$linux_name
for program in bin/vorl-suite bin/vorl-suite-report libexec/vorl-suite/vorl; do
  file -b "$linux/$program" | grep -q 'statically linked' || fail "$program is not static"
done

echo "== the Linux archive's suite against its vorl, under bwrap with nothing beside it"
bwrap --bind "$linux" /release --tmpfs /tmp --proc /proc --dev /dev --chdir /release \
  --unshare-all --die-with-parent --clearenv --setenv PATH /release/bin \
  /release/bin/vorl-suite >"$work/linux.out" 2>&1 || { cat "$work/linux.out" >&2; fail "the suite failed under bwrap"; }
grep -q '^test result: ok. 22 passed; 0 failed' "$work/linux.out" ||
  { cat "$work/linux.out" >&2; fail "the suite under bwrap did not pass 22 tests"; }
bwrap --bind "$linux" /release --tmpfs /tmp --proc /proc --dev /dev --unshare-all \
  --clearenv /release/bin/vorl-suite-report --help >/dev/null ||
  fail "vorl-suite-report does not start under bwrap"

echo "== the Windows zip: members, DLLs"
unzip -Z1 "$windows_name.zip" >"$work/windows.list"
expect_members "$(cat "$work/windows.list")" "$windows_name" bin/vorl-suite.exe \
  bin/vorl-suite-report.exe libexec/vorl-suite/vorl.exe "${documents[@]}"
mkdir "$work/windows"
unzip -q "$windows_name.zip" -d "$work/windows"
windows=$work/windows/$windows_name
for program in bin/vorl-suite.exe bin/vorl-suite-report.exe libexec/vorl-suite/vorl.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$windows/$program" | sed -n 's/^\tDLL Name: //p')
  # Windows' own: the system's libraries and its C runtime (msvcrt, api-ms-win-*).
  if grep -viE '^(kernel32|advapi32|bcrypt|msvcrt|ucrtbase|user32|shell32|ws2_32|api-ms-win-.*)\.dll$' \
    <<<"$dlls"; then
    fail "$program needs a DLL that is not Windows' own"
  fi
done

echo "== the Windows zip's suite against its vorl, under Wine with a fresh prefix"
# shellcheck source=wine-commands.sh
. "$root/scripts/wine-commands.sh"
export WINEDEBUG=-all
WINEPREFIX=$work/wine-prefix
export WINEPREFIX
"$wine_loader" "$windows/bin/vorl-suite.exe" </dev/null >"$work/windows.out" 2>&1 ||
  { cat "$work/windows.out" >&2; fail "the suite failed under Wine"; }
tr -d '\r' <"$work/windows.out" | grep -q '^test result: ok. 22 passed; 0 failed' ||
  { cat "$work/windows.out" >&2; fail "the suite under Wine did not pass 22 tests"; }
"$wine_server" -k 2>/dev/null || true

echo "== the source archive, built without git"
tar -tzf "$source_archive" >"$work/source.list"
if grep -q "/\.git/" "$work/source.list"; then fail "$source_archive holds .git"; fi
expect_members "$(cat "$work/source.list")" "vorl-suite-$version" REVISION CMakeLists.txt
mkdir "$work/source"
tar -xzf "$source_archive" -C "$work/source"
revision=$(head -n 1 "$work/source/vorl-suite-$version/REVISION")
released=$(bwrap --bind "$linux" /release --proc /proc --dev /dev --clearenv \
  /release/bin/vorl-suite --version)
[ "$released" = "vorl-suite $version (revision $revision)" ] ||
  fail "the release's suite says '$released', its source archive $version, $revision"
# The suite alone (no reference tool, no tests, no optimisation, no debug information): the
# part that reports the version, in the least time.
cmake -S "$work/source/vorl-suite-$version" -B "$work/source-build" -G Ninja \
  -DBUILD_TESTING=OFF -DVORL_BUILD_REFERENCE=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-O0 >/dev/null
cmake --build "$work/source-build" --target vorl-suite >/dev/null
built=$("$work/source-build/suite/vorl-suite" --version)
[ "$built" = "$released" ] || fail "a build of the source says '$built', the release '$released'"
echo "release $version ($revision): all checks passed"
