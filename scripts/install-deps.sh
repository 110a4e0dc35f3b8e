#!/usr/bin/env bash
# Installs, with apt, whatever the build and the tests need and the machine lacks.
# Usage: install-deps.sh [test|bench|...]; with no argument: what `make test` needs.
set -euo pipefail

packages=(
  cmake make zip git
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev
  zlib1g-dev googletest clang libclang-rt-14-dev llvm lld pkg-config
  wine wine32:i386 wine64
  xvfb xauth x11-utils imagemagick
)
for extra in "$@"; do
  case "$extra" in
    test) ;;
    view) packages+=(imagemagick x11-utils) ;;
    bench) packages+=(libbenchmark-dev libzip-dev libminizip-dev libdeflate-dev nlohmann-json3-dev) ;;
    fixtures) packages+=(zip p7zip-full libarchive-tools imagemagick python3-pil default-jdk-headless unicode-data) ;;
    *) echo "install-deps.sh: unknown set '$extra'" >&2; exit 2 ;;
  esac
done

needs_i386=0
if ! dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386; then
  needs_i386=1
fi

missing=()
for pkg in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
  [[ "$status" == ii* ]] || missing+=("$pkg")
done

if [[ ${#missing[@]} -eq 0 && $needs_i386 -eq 0 ]]; then
  exit 0
fi

command_line="apt-get update && apt-get install -y ${missing[*]}"
[[ $needs_i386 -eq 1 ]] && command_line="dpkg --add-architecture i386 && $command_line"

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages: ${missing[*]:-none} (i386 architecture: $([[ $needs_i386 -eq 1 ]] && echo missing || echo present))" >&2
  echo "Run as root:  $command_line" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
[[ $needs_i386 -eq 1 ]] && dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
