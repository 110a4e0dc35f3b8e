#!/bin/sh
# Usage: msvc_host.sh TREE WORK TARGET
# Builds tests/consumer/host.c and host.cpp as Microsoft's toolchain builds a host:
# clang for TARGET (i686-pc-windows-msvc or x86_64-pc-windows-msvc) and lld-link
# with its default options, which on x86 include /SAFESEH, against the zipgfx.lib
# of the installed package TREE; then runs both under wine beside the package's
# zipgfx.dll. No Microsoft C runtime, C++ library or SDK is at hand: the hosts have
# their own entry point and declarations (consumer/msvc/windows.h), host.cpp takes
# what it and zipgfx.hpp use of <string_view> and <utility> from the stand-ins
# there and is built without exceptions and run-time type information, which need
# the runtime; kernel32 and gdi32 come through import libraries made here from two
# small .def files.
set -eu
tree=$1 work=$2 target=$3
here=$(cd "$(dirname "$0")" && pwd)
consumer=$here/../consumer
. "$here/host_folder.sh"

case "$target" in
  i686-*) machine=i386 decorations=keep ;;
  x86_64-*) machine=i386:x86-64 decorations=drop ;;
  *) echo "msvc_host.sh: unknown target $target" >&2; exit 2 ;;
esac

rm -rf "$work"
mkdir -p "$work"
for library in kernel32 gdi32; do
  # The 64-bit names carry no stdcall decoration.
  if [ $decorations = drop ]; then
    sed 's/@[0-9]*$//' "$consumer/msvc/$library.def" >"$work/$library.def"
  else
    cp "$consumer/msvc/$library.def" "$work/$library.def"
  fi
  llvm-dlltool -m $machine -k -d "$work/$library.def" -D $library.dll -l "$work/$library.lib"
done

clang --target="$target" -O1 -ffreestanding -Wall -Wextra -Werror -DZIPGFX_HOST_NO_CRT \
  -I "$consumer/msvc" -I "$tree/include" -c "$consumer/host.c" -o "$work/host.obj"
clang++ --target="$target" -std=c++17 -O1 -ffreestanding -fno-exceptions -fno-rtti -nostdinc++ \
  -Wall -Wextra -Werror -DZIPGFX_HOST_NO_CRT \
  -I "$consumer/msvc" -I "$tree/include" -c "$consumer/host.cpp" -o "$work/host-cpp.obj"
for host in host host-cpp; do
  lld-link /nologo /out:"$work/$host.exe" /entry:HostMain /subsystem:console /nodefaultlib \
    "$work/$host.obj" "$tree/lib/zipgfx.lib" "$work/kernel32.lib" "$work/gdi32.lib"
done

make_host_folder "$work" "$tree"
cd "$work"
echo "== C host"
wine host.exe
echo "== C++ host, zipgfx.hpp"
wine host-cpp.exe
