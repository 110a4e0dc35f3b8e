#!/bin/sh
# Usage: pack-release.sh BUILD_DIR PACKAGE DIST_DIR [ZIP]
# Installs BUILD_DIR's tree into a folder named PACKAGE and packs it as
# DIST_DIR/PACKAGE.zip; zipgfx.dll.debug goes, at the same place in a folder of the
# same name, into DIST_DIR/PACKAGE-symbols.zip, so that unpacking both puts it beside
# the DLL. The same commit gives the same bytes: members sorted, every time stamp
# the commit's (SOURCE_DATE_EPOCH), times as UTC, no extra fields (zip -X).
set -eu
build=$1 package=$2 dist=$3 zip=${4:-zip}
here=$(cd "$(dirname "$0")" && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}
stage=$build/package

rm -rf "$stage"
mkdir -p "$stage/tree" "$stage/symbols/$package/bin" "$dist"
cmake --install "$build" --prefix "$stage/tree/$package" >/dev/null
cp "$build/bin/zipgfx.dll.debug" "$stage/symbols/$package/bin/"
chmod 644 "$stage/symbols/$package/bin/zipgfx.dll.debug"

pack() {  # pack FOLDER ZIPFILE: FOLDER's files under the top folder PACKAGE
  find "$1" -exec touch -h -d "@$epoch" {} +
  rm -f "$2"
  (cd "$1" && find "$package" -type f | LC_ALL=C sort | TZ=UTC "$zip" -q -X -D "$2" -@)
}
dist=$(cd "$dist" && pwd)
pack "$stage/tree" "$dist/$package.zip"
pack "$stage/symbols" "$dist/$package-symbols.zip"
