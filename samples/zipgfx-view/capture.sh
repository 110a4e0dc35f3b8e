#!/bin/sh
# Run by view.sh on the virtual display, in the programs' folder:
#   capture.sh PICTURE TITLE [ARGUMENT]...
# Starts zipgfx-view.exe with the ARGUMENTs, waits until its window TITLE is on
# the display, saves what the display shows of it to PICTURE and ends the
# program. No wait is without a time limit: the program ending before its window
# appears, no window after 60 s, a capture that takes more than 30 s or wine
# processes still there 30 s after the end are each reported, with status 1.
set -u
picture=$1 title=$2
shift 2
status=0

wine zipgfx-view.exe "$@" &
program=$!

# Ends the program and waits, within limits, until the prefix's wine processes
# have gone, before the display goes away under them.
finish() {
  kill "$program" 2>/dev/null
  if ! timeout 30 wineserver -w; then
    echo "view.sh: wine processes were left 30 s after the program was ended; ending them" >&2
    wineserver -k
    status=1
  fi
  exit $status
}

# The id of the window once the display shows it, or nothing.
shown_window() {
  id=$(xwininfo -name "$title" 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
}

tenths=0
until window=$(shown_window); do
  if ! kill -0 "$program" 2>/dev/null; then
    wait "$program"
    echo "view.sh: zipgfx-view.exe ended with status $? before its window appeared" >&2
    status=1
    finish
  fi
  if [ $tenths -ge 600 ]; then
    echo "view.sh: no window \"$title\" on the virtual display after 60 s" >&2
    status=1
    finish
  fi
  sleep 0.1
  tenths=$((tenths + 1))
done

sleep 1  # the window's first paint
if ! timeout 30 import -window "$window" -strip "$picture"; then
  echo "view.sh: the window could not be saved to $picture within 30 s" >&2
  rm -f "$picture"
  status=1
fi
finish
