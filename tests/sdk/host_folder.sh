# Sourced by the SDK tests: make_host_folder FOLDER TREE makes FOLDER what the
# hosts (host.c, host.cpp) run in: host.zip (readme.txt deflated by Info-ZIP, a
# 24-bit BMP as images/picture.bmp, and as images/top-down.bmp with its height made
# -3), a copy of it under a path longer than 259 characters, readme.txt itself to
# compare with, short.zip (the first 100 bytes of readme.txt stored, both headers
# declaring only 50 of them), and a copy of the package's zipgfx.dll beside the
# programs, as a host ships it.
fixtures=$(cd "$(dirname "$0")/../fixtures" && pwd)

make_host_folder() {
  mkdir -p "$1/content/images"
  cp "$fixtures/archive/source/readme.txt" "$1/content/readme.txt"
  cp "$fixtures/bitmap/im_bmp3_rgb24_5x3.bmp" "$1/content/images/picture.bmp"
  cp "$1/content/images/picture.bmp" "$1/content/images/top-down.bmp"
  printf '\375\377\377\377' | dd of="$1/content/images/top-down.bmp" bs=1 seek=22 conv=notrunc status=none
  rm -f "$1/host.zip"
  (cd "$1/content" && zip -q -X -9 ../host.zip readme.txt images/picture.bmp images/top-down.bmp)
  head -c 100 "$1/content/readme.txt" >"$1/content/short.txt"
  rm -f "$1/short.zip"
  (cd "$1/content" && zip -q -X -0 ../short.zip short.txt)
  # The compressed size in the local header (its only entry's, at 0) and in the
  # central one, where the end record's directory offset points.
  directory=$(od -An -tu4 -j $(($(wc -c <"$1/short.zip") - 22 + 16)) -N4 "$1/short.zip")
  for at in 18 $((directory + 20)); do
    printf '\062\000\000\000' | dd of="$1/short.zip" bs=1 seek="$at" conv=notrunc status=none
  done
  cp "$1/content/readme.txt" "$2/bin/zipgfx.dll" "$1/"
  long="$1/long/$(printf 'a%.0s' $(seq 150))/$(printf 'b%.0s' $(seq 150))"
  mkdir -p "$long"
  cp "$1/host.zip" "$long/"
}
