#!/bin/sh
# Usage: same_package.sh SOURCE_DIR BUILD_DIR PRESET PACKAGE WORK [JOBS]
# One commit gives the same package whatever ran before: BUILD_DIR, as `make test`
# left it, packed as `make dist` packs it, must give the very bytes of
# PACKAGE.zip and PACKAGE-symbols.zip, which `make dist`'s steps make for PRESET
# in a second clone of the same commit (in WORK, built only as far as the package
# needs).
# A source tree whose tracked files differ from its commit has no clone to compare
# with: the test is then skipped (status 77).
set -u
source=$1 build=$2 preset=$3 package=$4 work=$5 jobs=${6:-4}

if ! git -C "$source" diff --quiet HEAD --; then
  echo "same_package: $source has changes not committed, which a clone would lack; skipped"
  exit 77
fi
commit=$(git -C "$source" rev-parse HEAD)
epoch=$(git -C "$source" log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH="$epoch"

rm -rf "$work"
mkdir -p "$work/here"
if ! git clone -q --no-checkout "$source" "$work/clone" >"$work/clone.log" 2>&1 ||
  ! git -C "$work/clone" checkout -q "$commit" >>"$work/clone.log" 2>&1; then
  echo "same_package: could not clone $source at $commit:"
  cat "$work/clone.log"
  exit 1
fi
if ! (cd "$work/clone" && cmake --preset "$preset" &&
  cmake --build --preset "$preset" --target zipgfx_dist -j "$jobs") >"$work/clone-build.log" 2>&1; then
  echo "same_package: the clone's make dist steps failed:"
  tail -n 40 "$work/clone-build.log"
  exit 1
fi
made=$(cd "$work/clone/dist" && LC_ALL=C ls)
if [ "$(echo $made)" != "$package-symbols.zip $package.zip" ]; then
  echo "same_package: the clone's make dist made" $made "instead of $package.zip and $package-symbols.zip"
  exit 1
fi
if ! sh "$source/cmake/pack-release.sh" "$build" "$package" "$work/here" >"$work/pack.log" 2>&1; then
  echo "same_package: packing $build failed:"
  cat "$work/pack.log"
  exit 1
fi

status=0
for zip in "$package.zip" "$package-symbols.zip"; do
  if ! cmp -s "$work/here/$zip" "$work/clone/dist/$zip"; then
    echo "same_package: $zip of $build differs from the clone's; the members that differ:"
    for side in here clone/dist; do
      mkdir -p "$work/unpacked/$zip/$side"
      (cd "$work/unpacked/$zip/$side" && cmake -E tar xf "$work/$side/$zip")
    done
    diff -rq "$work/unpacked/$zip/here" "$work/unpacked/$zip/clone/dist"
    status=1
  fi
done
exit $status
