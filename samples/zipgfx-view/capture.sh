#!/bin/sh
# Run by view.sh on the virtual display, in the programs' folder:
#   capture.sh PICTURE TITLE [ARGUMENT]...
# Starts zipgfx-view.exe with the ARGUMENTs, waits until its window TITLE is on
# the display, saves what the display shows of it to PICTURE and ends the
# program. No wait is without a time limit: the program ending before its window
# appears, no window after 60 s, a capture that takes more than 30 s or wine
# processes still there 30 s after the end are each reported, with status 1.
#
# A window needs the wine session's desktop, which wine's desktop process
# (explorer.exe /desktop) makes when the session's first program asks for it.
# That program waits 10 s for it and then goes on with a desktop of its own
# making, which has no display driver: from then on no window of that session can
# be made, and the program says "cannot create the window". The first session on
# a new prefix starts its services at the same time, and on a loaded machine the
# desktop process can take longer than those 10 s. Then the session is ended and
# the program started again in a new one, at most three times in all.
set -u
picture=$1 title=$2
shift 2
status=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

# Waits, within limits, until the prefix's wine processes have gone; false when
# some were left and had to be ended.
end_session() {
  timeout 30 wineserver -w && return
  echo "view.sh: wine processes were left 30 s after the program was ended; ending them" >&2
  wineserver -k
  return 1
}

# Ends the program and its session before the display goes away under them, and
# passes on what the program wrote to its standard error.
finish() {
  kill "$program" 2>/dev/null
  cat "$errors" >&2
  end_session || status=1
  exit $status
}

# start_program: zipgfx-view.exe in a session of its own, its standard error kept
# in $errors until it has shown its window or ended.
start_program() {
  wine zipgfx-view.exe "$@" 2>"$errors" &
  program=$!
}
attempt=1
start_program "$@"

# The id of the window once the display shows it, or nothing.
shown_window() {
  id=$(xwininfo -name "$title" 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
}

tenths=0
until window=$(shown_window); do
  if ! kill -0 "$program" 2>/dev/null; then
    wait "$program"
    code=$?
    if [ $attempt -lt 3 ] && tr -d '\r' <"$errors" | grep -qx 'zipgfx-view: cannot create the window'; then
      echo "view.sh: the wine session's desktop was not ready in time (attempt $attempt); starting a new session" >&2
      end_session || { status=1; exit $status; }
      attempt=$((attempt + 1))
      start_program "$@"
      tenths=0
      continue
    fi
    cat "$errors" >&2
    : >"$errors"
    echo "view.sh: zipgfx-view.exe ended with status $code before its window appeared" >&2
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
