#!/bin/sh
# Opens zipgfx-view.exe under wine: view.sh BIN_FOLDER PICTURE [ARGUMENT]...
# With no ARGUMENT it shows the sample archive: the badge opaque, scaled and
# transparent, and with its ring as the key inside a clip rectangle, over a
# diagonal gradient. With an X display in DISPLAY the window opens there until it
# is closed. Without one the program runs on a virtual display (xvfb-run),
# PICTURE gets what that shows of its window, and the program is ended.
# WINEPREFIX and the rest of wine's environment come from the caller; a prefix
# that does not exist yet is made first. Every wait has a time limit: when one
# runs out, the script says which and ends with status 1.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
picture=$(realpath -m "$2")
shift 2
[ $# -gt 0 ] || set -- zipgfx-sample.zip --background 5 '#FFD6A5' '#1B3A5C' \
  images/badge.bmp images/badge-24.bmp --transparent --scale 2 \
  images/badge.bmp 192 40 --key '#FFCB00' --scale 2 --clip 192 40 64 96

fail() {
  echo "view.sh: $*" >&2
  exit 1
}

: "${WINEPREFIX:?view.sh needs WINEPREFIX}"
# wineboot leaves the new prefix's wine server running for a few seconds. A
# program started meanwhile joins that server, whose desktop has no display, and
# cannot create its window; on a virtual display the program needs a server of
# its own in any case.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 300 wineboot -i || fail "wineboot -i did not make the wine prefix $WINEPREFIX within 300 s"
  timeout 60 wineserver -w || fail "the new wine prefix's server was still running 60 s after wineboot -i"
fi

cd "$bin"
if [ -n "${DISPLAY:-}" ]; then
  exec wine zipgfx-view.exe "$@"
fi

for tool in xvfb-run xwininfo import; do
  command -v $tool >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh view installs it)"
done
timeout 60 wineserver -w ||
  fail "a wine server of $WINEPREFIX was still running after 60 s: close the programs of that prefix first"
mkdir -p "$(dirname "$picture")"
rm -f "$picture"
# The window's title names the archive, the first argument, as given.
xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" \
  sh "$here/capture.sh" "$picture" "zipgfx-view - $1" "$@" || exit 1
echo "no DISPLAY: $picture shows the window as it opened on a virtual display"
