#!/bin/sh
# Opens zipgfx-view.exe under wine: view.sh BIN_FOLDER PICTURE [ARGUMENT]...
# With an X display in DISPLAY the window opens there until it is closed. Without
# one the program runs on a virtual display (xvfb-run), PICTURE gets what that
# shows of its window, and the program is ended.
# WINEPREFIX and the rest of wine's environment come from the caller.
set -eu
bin=$1
picture=$(realpath -m "$2")
shift 2
cd "$bin"
if [ -n "${DISPLAY:-}" ]; then
  exec wine zipgfx-view.exe "$@"
fi
# The window's title names the archive, the first argument, as given.
export ZIPGFX_VIEW_TITLE="zipgfx-view - $1"
xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" sh -c '
  wine zipgfx-view.exe "$@" &
  program=$!
  sleep 5
  import -window "$ZIPGFX_VIEW_TITLE" -strip "$0"
  status=$?
  kill $program
  wineserver -w
  exit $status' "$picture" "$@"
echo "no DISPLAY: $picture shows the window as it opened on a virtual display"
