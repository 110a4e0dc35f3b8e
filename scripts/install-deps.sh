#!/usr/bin/env bash
# Installs, with apt, whatever the build and the tests need and the machine lacks, and
# fetches Debian's source package of libdeflate into the user's cache, for the Windows
# builds (no MinGW build of it is packaged). A build or a test never downloads.
# Usage: install-deps.sh [test|bench|...]; with no argument: what `make test` needs.
set -euo pipefail

packages=(
  cmake make zip git
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev
  zlib1g-dev libdeflate-dev dpkg-dev googletest clang clang-format libclang-rt-14-dev llvm lld pkg-config
  wine wine32:i386 wine64
  xvfb xauth x11-utils imagemagick
)
for extra in "$@"; do
  case "$extra" in
    test) packages+=(libsimde-dev qemu-user) ;;  # the AVX-512 kernels on any x86 processor; older processors emulated
    view) packages+=(imagemagick x11-utils) ;;
    bench) packages+=(libbenchmark-dev libzip-dev libminizip-dev nlohmann-json3-dev) ;;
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

# The source of libdeflate, as the Windows builds compile it (cmake/libdeflate.cmake
# looks for it here). Debian 12 has 1.14, the version of libdeflate-dev.
libdeflate_version=1.14
libdeflate_cache="${XDG_CACHE_HOME:-$HOME/.cache}/zipgfx"
libdeflate_source="$libdeflate_cache/libdeflate-$libdeflate_version"

# Whether apt has any source entry, in sources.list or its folder, one-line or deb822.
has_source_entries() {
  grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -Eqs '^[[:space:]]*Types:.*\bdeb-src\b' /etc/apt/sources.list.d/*.sources
}

# Source entries made from the machine's own Debian entries: the same URIs, suites and
# components (and keys), of type deb-src.
write_source_entries() {
  local out=/etc/apt/sources.list.d/zipgfx-deb-src.sources
  {
    echo "# Debian's source packages, for zipgfx's scripts/install-deps.sh (apt-get source)."
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
      [[ -f "$file" && "$file" != "$out" ]] || continue
      # Each stanza with type deb and a Debian URI, with its type made deb-src.
      awk '
        function flush() {
          if (stanza != "" && types ~ /(^|[ \t])deb([ \t]|$)/ && uris ~ /debian/) printf "Types: deb-src\n%s\n", stanza
          stanza = ""; types = ""; uris = ""
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ { types = substr($0, 7); next }
        /^URIs:/ { uris = substr($0, 6) }
        { stanza = stanza $0 "\n" }
        END { flush() }
      ' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -f "$file" ]] || continue
      # "deb [options] URI suite components...": the same line as deb-src.
      awk '$1 == "deb" && /debian/ { $1 = "deb-src"; print }' "$file"
    done
  } > "$out.new"
  if ! grep -Eq '^(Types: deb-src|deb-src )' "$out.new"; then
    rm -f "$out.new"
    echo "install-deps.sh: no Debian entry in /etc/apt to make a source entry from" >&2
    exit 1
  fi
  # One-line entries go into a .list file of their own, deb822 stanzas stay here.
  if grep -q '^deb-src ' "$out.new"; then
    grep '^deb-src ' "$out.new" > /etc/apt/sources.list.d/zipgfx-deb-src.list
    grep -v '^deb-src ' "$out.new" > "$out"
  else
    mv "$out.new" "$out"
  fi
  rm -f "$out.new"
  echo "Added source entries: $out"
}

fetch_libdeflate_source() {
  [[ -f "$libdeflate_source/lib/deflate_decompress.c" ]] && return 0
  if [[ $(id -u) -ne 0 ]] && ! has_source_entries; then
    echo "libdeflate's source package is missing, and apt has no deb-src entry to fetch it with." >&2
    echo "Run this script as root once, or add deb-src entries and run: (mkdir -p $libdeflate_cache && cd $libdeflate_cache && apt-get source libdeflate)" >&2
    exit 1
  fi
  if ! has_source_entries; then
    write_source_entries
    apt-get update -qq
  fi
  local work log
  mkdir -p "$libdeflate_cache"
  work=$(mktemp -d "$libdeflate_cache/fetch.XXXXXX")
  log="$work.log"
  # Unpacked as Debian builds it, its patches applied; no build dependencies needed.
  # apt's notes (root downloads unsandboxed into a private folder) are shown only when
  # the fetch fails.
  if ! (cd "$work" && apt-get source -qq libdeflate) >"$log" 2>&1; then
    # The source lists may be older than the entries.
    [[ $(id -u) -eq 0 ]] && apt-get update -qq
    if ! (cd "$work" && apt-get source -qq libdeflate) >"$log" 2>&1; then
      cat "$log" >&2
      rm -rf "$work" "$log"
      exit 1
    fi
  fi
  rm -f "$log"
  if [[ ! -f "$work/libdeflate-$libdeflate_version/lib/deflate_decompress.c" ]]; then
    echo "install-deps.sh: apt-get source libdeflate gave no libdeflate-$libdeflate_version:" $(ls "$work") >&2
    rm -rf "$work"
    exit 1
  fi
  rm -rf "$libdeflate_source"
  mv "$work/libdeflate-$libdeflate_version" "$libdeflate_source"
  rm -rf "$work"
  echo "libdeflate $libdeflate_version source in $libdeflate_source"
}

if [[ ${#missing[@]} -eq 0 && $needs_i386 -eq 0 ]]; then
  fetch_libdeflate_source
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
fetch_libdeflate_source
