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
# -a picks a free display number; wineserver -w waits until every process of the
# prefix has ended, before the display goes away under them.
exec xvfb-run -a -e /dev/stderr -s "-screen 0 $screen -nolisten tcp" \
  sh -c '"$@"; status=$?; wineserver -w; exit $status' run "$@"
