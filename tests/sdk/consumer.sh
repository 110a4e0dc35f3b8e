#!/bin/sh
# Usage: consumer.sh TREE WORK TOOLCHAIN_FILE
# Builds the consumer project tests/consumer/ with the MinGW toolchain and only
# CMAKE_PREFIX_PATH pointing at the installed package TREE (find_package(zipgfx),
# zipgfx::zipgfx), then the same host.c once more with the flags that
# `pkg-config --cflags --libs zipgfx` gives for TREE alone; runs both under wine.
set -eu
tree=$1 work=$2 toolchain=$3
here=$(cd "$(dirname "$0")" && pwd)
consumer=$here/../consumer
. "$here/host_folder.sh"

rm -rf "$work"
mkdir -p "$work/pkg-config"

echo "== find_package(zipgfx)"
cmake -S "$consumer" -B "$work/cmake" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$tree" \
  -DCMAKE_BUILD_TYPE=Release >"$work/cmake-configure.log" || { cat "$work/cmake-configure.log"; exit 1; }
cmake --build "$work/cmake"
make_host_folder "$work/cmake" "$tree"
(cd "$work/cmake" && wine consumer.exe)

echo "== pkg-config zipgfx"
# Only the package's own folder is searched, so no other zipgfx.pc can answer.
flags=$(PKG_CONFIG_LIBDIR="$tree/lib/pkgconfig" PKG_CONFIG_PATH='' PKG_CONFIG_SYSROOT_DIR='' pkg-config --cflags --libs zipgfx)
echo "pkg-config: $flags"
compiler=$(sed -n 's/^set(CMAKE_C_COMPILER \(.*\))$/\1/p' "$toolchain")
# The host draws into a DIB section of its own, so it links gdi32 itself.
# shellcheck disable=SC2086
$compiler -O2 -Wall -Wextra -Werror "$consumer/host.c" $flags -lgdi32 -o "$work/pkg-config/host.exe"
make_host_folder "$work/pkg-config" "$tree"
(cd "$work/pkg-config" && wine host.exe)
