#!/usr/bin/env bash
# Proves that a release is the same bytes from every build: clones the commit checked out twice,
# into two folders of different names and depths, runs scripts/release.sh in each (one after the
# other, so the builds happen at different times) and compares the files byte for byte. On a
# difference it names the files, and shows it with diffoscope when that is installed.
# It takes two release builds' time: CI builds the release once (scripts/test.sh, phase release).
#   scripts/release-reproducible.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for clone in "$work/first" "$work/second/deeper/clone"; do
  mkdir -p "$(dirname "$clone")"
  git clone --quiet --no-checkout "$root" "$clone"
  git -C "$clone" checkout --quiet "$commit"
  # The release names the revision by its tags, as the original checkout does.
  git -C "$root" tag --points-at "$commit" | while read -r tag; do
    git -C "$clone" tag -f "$tag" "$commit" >/dev/null
  done
  echo "== release from $clone"
  "$clone/scripts/release.sh" "$clone/dist"
done

status=0
for file in "$work/first/dist/"*; do
  name=$(basename "$file")
  if cmp -s "$file" "$work/second/deeper/clone/dist/$name"; then
    echo "same: $name"
  else
    echo "DIFFERENT: $name"
    status=1
    if command -v diffoscope >/dev/null; then
      diffoscope "$file" "$work/second/deeper/clone/dist/$name" || true
    fi
  fi
done
[ "$(ls "$work/first/dist" | wc -l)" -eq "$(ls "$work/second/deeper/clone/dist" | wc -l)" ] ||
  { echo "the two builds made different files"; status=1; }
exit $status
