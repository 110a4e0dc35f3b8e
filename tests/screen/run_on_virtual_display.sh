#!/bin/sh
# Runs a Windows program under wine on a virtual X display of its own, so that wine
# draws through its X11 driver: run_on_virtual_display.sh WIDTHxHEIGHTxDEPTH PROGRAM [ARGUMENT]...
# WINEPREFIX and the rest of wine's environment come from the caller. The program
# learns the display it should find from ZIPGFX_SCREEN. Without Xvfb this fails,
# and says so: a screen test is never skipped in silence.
set -u
screen=$1
shift
for tool in xvfb-run Xvfb xauth; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "cannot start a virtual X display: $tool is missing (scripts/install-deps.sh installs xvfb and xauth)" >&2
    exit 1
  fi
done
export ZIPGFX_SCREEN="$screen"
started=$(mktemp)
trap 'rm -f "$started"' EXIT
# xvfb-run -a takes the first free display number; another one starting at the same
# moment may take it first, and then this server does not start: try again.
for attempt in 1 2 3; do
  rm -f "$started"
  # wineserver -w waits until every process of the prefix has ended, before the
  # display goes away under them.
  xvfb-run -a -e /dev/stderr -s "-screen 0 $screen -nolisten tcp" \
    sh -c 'touch "$0"; "$@"; status=$?; wineserver -w; exit $status' "$started" "$@"
  status=$?
  [ -e "$started" ] && exit $status
  sleep $attempt
done
echo "cannot start a virtual X display (Xvfb -screen 0 $screen) after 3 attempts" >&2
exit 1
