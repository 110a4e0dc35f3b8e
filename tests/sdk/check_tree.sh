#!/bin/sh
# Usage: check_tree.sh TREE DEF_FILE VERSION SOURCE_DIR
# The installed package holds exactly the SDK's files; every link of its documents
# leads to a file of the package (and a heading of it, for a link with a #part), and
# its README and references send their reader to nothing the package lacks: no make
# target, no path of the source tree (SOURCE_DIR) and no file of the library's own
# that is not in the package; its DLL exports exactly the names of the
# module-definition file, imports only system DLLs, names its symbols file in a
# debug link and carries VERSION in its version resource, as the CMake package's
# version file and the .pc file do.
set -eu
tree=$1 def=$2 version=$3 source=$4
status=0

expected=$(cat <<'LIST'
bin/zipgfx.dll
bin/zipgfx.exe
include/zipgfx.h
include/zipgfx.hpp
lib/cmake/zipgfx/zipgfx-config-version.cmake
lib/cmake/zipgfx/zipgfx-config.cmake
lib/libzipgfx.dll.a
lib/pkgconfig/zipgfx.pc
lib/zipgfx.lib
share/doc/zipgfx/CHANGELOG.md
share/doc/zipgfx/LICENSE
share/doc/zipgfx/LICENSE.libdeflate
share/doc/zipgfx/README.md
share/doc/zipgfx/api.md
share/doc/zipgfx/gradients/type-1.png
share/doc/zipgfx/gradients/type-2.png
share/doc/zipgfx/gradients/type-3.png
share/doc/zipgfx/gradients/type-4.png
share/doc/zipgfx/gradients/type-5.png
share/doc/zipgfx/gradients/type-6.png
share/doc/zipgfx/gradients/type-7.png
share/doc/zipgfx/gradients/type-8.png
share/doc/zipgfx/gradients/type-9.png
share/doc/zipgfx/zipgfx-program.md
LIST
)
actual=$(cd "$tree" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "check_tree: the installed files differ from the SDK's (< expected, > installed):"
  printf '%s\n' "$expected" >"$tree.expected"
  printf '%s\n' "$actual" | diff "$tree.expected" - || true
  status=1
fi

# The anchors of a Markdown file's headings, as the usual renderers make them:
# lower case, punctuation dropped, spaces as hyphens.
anchors() {
  sed -n 's/^#\{1,6\} \{1,\}//p' "$1" | tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}
for document in "$tree"/share/doc/zipgfx/*.md; do
  folder=$(dirname "$document")
  for link in $(grep -o '\]([^)]*)' "$document" | sed 's/^](//; s/)$//' | LC_ALL=C sort -u); do
    case "$link" in http://* | https://* | mailto:*) continue ;; esac
    file=${link%%#*}
    part=${link#"$file"}
    part=${part#\#}
    target=${file:+$folder/$file}
    target=${target:-$document}
    case "$file" in
      /* | ../* | */../*)
        echo "check_tree: $(basename "$document") links $link, outside the package"
        status=1
        continue
        ;;
    esac
    if [ ! -f "$target" ]; then
      echo "check_tree: $(basename "$document") links $link, which the package does not hold"
      status=1
    elif [ -n "$part" ] && ! anchors "$target" | grep -qxF "$part"; then
      echo "check_tree: $(basename "$document") links $link, a heading $(basename "$target") does not have"
      status=1
    fi
  done
done

# The README and the references are read where the package lies, without the source
# tree: what they name is here. The changelog is exempt: it records what each
# release brought to the source tree as well (its make targets, its sample host).
doc=$tree/share/doc/zipgfx
# The source tree's make targets, from the .PHONY lines of its makefiles.
targets=$(cat "$source"/Makefile "$source"/*/*.mk "$source"/*/*/*.mk 2>/dev/null | sed -n 's/^\.PHONY: *//p' |
  tr ' ' '\n' | grep -E '^[a-z][a-z0-9-]*$' | LC_ALL=C sort -u | paste -sd '|' -)
if [ -z "$targets" ]; then
  echo "check_tree: no make targets in the makefiles of $source"
  exit 1
fi
# The source tree's top-level files and folders, and the folders its builds make.
tops=$( (ls -A "$source"; printf '%s\n' build dist out) | LC_ALL=C sort -u)
# Words that may name a path or a file: runs of path characters, links and web
# addresses left out.
words() {
  sed 's|https\{0,1\}://[^ )>]*||g' "$1" | grep -oE '[A-Za-z0-9_.~$/-]+' | LC_ALL=C sort -u
}
for name in README.md api.md zipgfx-program.md; do
  document=$doc/$name
  if grep -nE "\\bmake ($targets)\\b|\`make\`" "$document"; then
    echo "check_tree: $name sends its reader to make targets of the source tree (above)"
    status=1
  fi
  for word in $(words "$document"); do
    word=${word%.}
    first=${word%%/*}
    if [ "$first" != "$word" ] || [ -f "$source/$word" ]; then
      # A path from the top of the source tree, or one of its top-level files.
      if printf '%s\n' "$tops" | grep -qxF "$first" && [ ! -e "$tree/$word" ] && [ ! -e "$doc/$word" ]; then
        echo "check_tree: $name names $word, a path of the source tree that the package does not hold"
        status=1
      fi
      continue
    fi
    case "$word" in
      # The release's zips, the package and its symbols, and what the latter holds.
      zipgfx-VERSION-* | zipgfx-"$version"-win32* | zipgfx-"$version"-win64* | zipgfx.dll.debug) continue ;;
      *.exe | zipgfx*.* | libzipgfx*.*) ;;
      *) continue ;;
    esac
    if [ -z "$(find "$tree" -name "$word" -print -quit)" ]; then
      echo "check_tree: $name names $word, which the package does not hold"
      status=1
    fi
  done
done

dll=$tree/bin/zipgfx.dll
exports=$(llvm-readobj --coff-exports "$dll" | sed -n 's/^ *Name: //p' | LC_ALL=C sort)
wanted=$(sed -n 's/^ \{1,\}\([A-Za-z0-9]\{1,\}\)\(@[0-9]*\)\{0,1\} *$/\1/p' "$def" | LC_ALL=C sort)
if [ "$exports" != "$wanted" ] || [ "$(printf '%s\n' "$exports" | wc -l)" -ne 16 ]; then
  echo "check_tree: zipgfx.dll exports"
  printf '%s\n' "$exports"
  echo "check_tree: instead of the sixteen names"
  printf '%s\n' "$wanted"
  status=1
fi

imports=$(llvm-readobj --coff-imports "$dll" | sed -n 's/^ *Name: //p' | tr '[:lower:]' '[:upper:]' | LC_ALL=C sort)
for name in $imports; do
  case "$name" in
    KERNEL32.DLL | GDI32.DLL | USER32.DLL | MSIMG32.DLL | MSVCRT.DLL) ;;
    *) echo "check_tree: zipgfx.dll imports $name, which is not a system DLL"; status=1 ;;
  esac
done

if ! llvm-readobj --sections "$dll" | grep -q 'Name: .gnu_debuglink'; then
  echo "check_tree: zipgfx.dll has no debug link to zipgfx.dll.debug"
  status=1
fi

resource=$(strings -e l "$dll" | sed -n '/^FileVersion$/{n;p;}; /^ProductVersion$/{n;p;}' | LC_ALL=C sort -u)
if [ "$resource" != "$version" ]; then
  echo "check_tree: zipgfx.dll's version resource says $(echo $resource) instead of $version"
  status=1
fi
if ! grep -qxF "set(PACKAGE_VERSION \"$version\")" "$tree/lib/cmake/zipgfx/zipgfx-config-version.cmake"; then
  echo "check_tree: zipgfx-config-version.cmake does not give version $version"
  status=1
fi
if ! grep -qxF "Version: $version" "$tree/lib/pkgconfig/zipgfx.pc"; then
  echo "check_tree: zipgfx.pc does not give version $version"
  status=1
fi
exit $status
