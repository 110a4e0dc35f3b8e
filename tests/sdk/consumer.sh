#!/bin/sh
# Usage: consumer.sh TREE WORK TOOLCHAIN_FILE
# Builds the consumer project tests/consumer/ (a C host and a C++ host of
# zipgfx.hpp) with the MinGW toolchain and only CMAKE_PREFIX_PATH pointing at the
# installed package TREE (find_package(zipgfx), zipgfx::zipgfx); then with a
# toolchain file of the usual kind for cross-building, which finds packages only
# under its root path: there CMAKE_PREFIX_PATH does not find the package, and
# zipgfx_DIR or the package folder added to CMAKE_FIND_ROOT_PATH does, as the
# README says. Last, host.c and host.cpp once more with the flags that
# `pkg-config --cflags --libs zipgfx` gives for TREE alone. Runs the hosts under wine.
set -eu
tree=$1 work=$2 toolchain=$3
here=$(cd "$(dirname "$0")" && pwd)
consumer=$here/../consumer
. "$here/host_folder.sh"

rm -rf "$work"
mkdir -p "$work/pkg-config"

# consume NAME [CMAKE_ARGUMENT]...: configures and builds the consumer project in
# WORK/NAME, and runs its two hosts there.
consume() {
  folder=$work/$1
  shift
  cmake -S "$consumer" -B "$folder" -DCMAKE_BUILD_TYPE=Release "$@" >"$folder.log" 2>&1 || { cat "$folder.log"; exit 1; }
  cmake --build "$folder"
  make_host_folder "$folder" "$tree"
  (cd "$folder" && wine consumer.exe && wine consumer_cpp.exe)
}

echo "== find_package(zipgfx), CMAKE_PREFIX_PATH"
consume cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$tree"

strict=$work/toolchain-root-path-only.cmake
{ cat "$toolchain"; echo "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)"; } >"$strict"
echo "== a toolchain file with CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY"
if cmake -S "$consumer" -B "$work/root-path-only" -DCMAKE_TOOLCHAIN_FILE="$strict" -DCMAKE_PREFIX_PATH="$tree" \
  >"$work/root-path-only.log" 2>&1; then
  echo "consumer: CMAKE_PREFIX_PATH found the package through a toolchain file that searches only its root path;" \
    "the README's cross-building note no longer holds"
  exit 1
fi
echo "== the same, and zipgfx_DIR"
consume zipgfx-dir -DCMAKE_TOOLCHAIN_FILE="$strict" -Dzipgfx_DIR="$tree/lib/cmake/zipgfx"
echo "== the same, and the package folder in CMAKE_FIND_ROOT_PATH"
{ cat "$strict"; echo "list(APPEND CMAKE_FIND_ROOT_PATH \"$tree\")"; } >"$work/toolchain-with-package.cmake"
consume find-root-path -DCMAKE_TOOLCHAIN_FILE="$work/toolchain-with-package.cmake"

echo "== pkg-config zipgfx"
# Only the package's own folder is searched, so no other zipgfx.pc can answer.
flags=$(PKG_CONFIG_LIBDIR="$tree/lib/pkgconfig" PKG_CONFIG_PATH='' PKG_CONFIG_SYSROOT_DIR='' pkg-config --cflags --libs zipgfx)
echo "pkg-config: $flags"
compiler=$(sed -n 's/^set(CMAKE_C_COMPILER \(.*\))$/\1/p' "$toolchain")
cxx_compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$/\1/p' "$toolchain")
# The hosts draw into a DIB section of their own, so they link gdi32 themselves:
# MinGW's compilers do not link it by default (CMake adds it to every program).
# shellcheck disable=SC2086
$compiler -O2 -Wall -Wextra -Werror "$consumer/host.c" $flags -lgdi32 -o "$work/pkg-config/host.exe"
# shellcheck disable=SC2086
$cxx_compiler -std=c++17 -O2 -fno-exceptions -fno-rtti -Wall -Wextra -Werror "$consumer/host.cpp" $flags -lgdi32 \
  -static-libgcc -static-libstdc++ -o "$work/pkg-config/host-cpp.exe"
make_host_folder "$work/pkg-config" "$tree"
(cd "$work/pkg-config" && wine host.exe && wine host-cpp.exe)
