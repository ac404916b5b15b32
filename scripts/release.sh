#!/usr/bin/env bash
# Makes everything a release publishes, from the commit checked out, into dist/ (or DIST_DIR):
#   vorl-suite-VERSION.tar.gz                  the source, which builds without git: its
#                                              revision is written in its file REVISION
#   vorl-suite-VERSION-linux-x86_64.tar.gz     the programs linked statically, needing nothing of
#                                              the system they run on
#   vorl-suite-VERSION-windows-x86_64.zip      the .exe files, needing no DLL of the compiler
#   SHA256SUMS                                 over the three
# Both programs' archives hold one top folder laid out as an install prefix: bin/vorl-suite,
# bin/vorl-suite-report, libexec/vorl-suite/vorl (the reference vorl, which the suite tests by
# default), the manual pages and bash completions (Linux), README.md and docs/.
#
# The same commit gives the same bytes, wherever and whenever it is built: the programs are
# built from the source archive, with every time taken from the commit (SOURCE_DATE_EPOCH),
# the build's folders mapped out of what the compiler writes, archive members sorted with fixed
# times, owners and modes, and gzip writing no name or time. scripts/release-reproducible.sh
# builds twice and compares.
#   scripts/release.sh [DIST_DIR]
# Uncommitted changes are not in the release: it is made from the commit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(realpath -m "${1:-$root/dist}")

"$root/scripts/install-deps.sh" --release

export LC_ALL=C TZ=UTC
umask 022
version=$(sed -n 's/^project(vorl_suite VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
revision=$(git -C "$root" describe --always)
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "note: uncommitted changes are left out: the release is made from $revision" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source_name=vorl-suite-$version
linux_name=vorl-suite-$version-linux-x86_64
windows_name=vorl-suite-$version-windows-x86_64
mkdir -p "$work/out"

echo "release $version ($revision), dated $(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)"
git -C "$root" -c tar.umask=0022 archive --format=tar --prefix="$source_name/" \
  --add-virtual-file="$source_name/REVISION:$revision" HEAD |
  gzip -9n >"$work/out/$source_name.tar.gz"

# The programs come from the source archive, as anyone who builds it gets them.
src=$work/src/$source_name
mkdir -p "$work/src"
tar -xzf "$work/out/$source_name.tar.gz" -C "$work/src"

# build NAME [cmake options...]: a release build of the programs, installed into stage/NAME.
build() {
  local name=$1 tree=$work/build-$1
  shift
  # Source positions read relative to the source's top, as in every build of the project
  # ("suite/native_vorl.cpp:81"), wherever this build's folders are.
  # -O2 as the tested trees build (RelWithDebInfo), without the debug information: GCC 12's -O3
  # finds overlapping copies inside std::string that are not there.
  cmake -S "$src" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DVORL_WERROR=ON \
    -DBUILD_TESTING=OFF -DVORL_UNITY_BUILD=ON \
    "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$src/= -ffile-prefix-map=$tree/=build/" "$@" >/dev/null
  cmake --build "$tree" --parallel "$(nproc)" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; exit 1; }
  # A static glibc warns at link time about calls it cannot make without the system.
  if grep -i "statically linked" "$work/$name.log" >&2; then
    echo "error: a program calls what a static glibc cannot serve" >&2
    exit 1
  fi
  cmake --install "$tree" --strip --prefix "$work/stage/$name" >/dev/null
  mkdir -p "$work/stage/$name/docs"
  cp "$src/README.md" "$work/stage/$name/"
  cp "$src/docs/install.md" "$src/docs/tests.md" "$src/docs/results-format.md" \
    "$work/stage/$name/docs/"
  # Modes as a fresh checkout under umask 022 has them, whatever made the files.
  find "$work/stage/$name" -type d -exec chmod 0755 {} +
  find "$work/stage/$name" -type f -exec chmod 0644 {} +
  find "$work/stage/$name" -type f \( -path '*/bin/*' -o -path '*/libexec/*' \) -exec chmod 0755 {} +
  find "$work/stage/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

build "$linux_name" -DVORL_STATIC=ON
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --format=gnu -C "$work/stage" -cf - "$linux_name" | gzip -9n >"$work/out/$linux_name.tar.gz"

# PE files carry a link time unless told not to. (The flags of the release configuration: the
# toolchain file's own link flags, which link the compiler's libraries statically, stay.)
build "$windows_name" "-DCMAKE_TOOLCHAIN_FILE=$src/cmake/mingw-w64-x86_64.cmake" \
  "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=-Wl,--no-insert-timestamp"
(cd "$work/stage" && find "$windows_name" -type f | sort |
  zip -q -X -9 "$work/out/$windows_name.zip" -@)
strip-nondeterminism --type zip --timestamp "$SOURCE_DATE_EPOCH" "$work/out/$windows_name.zip" \
  >/dev/null

(cd "$work/out" && sha256sum "$source_name.tar.gz" "$linux_name.tar.gz" "$windows_name.zip" \
  >SHA256SUMS)
mkdir -p "$dist"
rm -f "$dist/$source_name.tar.gz" "$dist/$linux_name.tar.gz" "$dist/$windows_name.zip" \
  "$dist/SHA256SUMS"
cp "$work/out/"* "$dist/"
(cd "$dist" && cat SHA256SUMS)
