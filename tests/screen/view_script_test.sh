#!/bin/sh
# Usage: view_script_test.sh VIEW_SH BIN_FOLDER WORK EXPECTED_PNG
# make view's script as on the first run of a fresh clone: no DISPLAY, and a wine
# prefix that does not exist yet. It must make the prefix, wait for its wine
# server, show the sample on a virtual display and save exactly the picture
# EXPECTED_PNG (docs/zipgfx-view.png). A program that ends before its window
# appears must end the script at once, with a message and status 1, and no
# picture. Every run has a time limit, so that a wait that never ends fails here.
set -u
view=$1 bin=$2 work=$3 expected=$4
status=0
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/wineprefix"
unset DISPLAY

timeout 600 sh "$view" "$bin" "$work/sample.png" >"$work/sample.log" 2>&1
code=$?
if [ $code -ne 0 ]; then
  echo "view_script_test: the sample on a fresh prefix ended with status $code (124: the time ran out):"
  cat "$work/sample.log"
  status=1
elif ! differing=$(compare -metric AE "$work/sample.png" "$expected" "$work/difference.png" 2>&1) ||
  [ "$differing" != 0 ]; then
  echo "view_script_test: $work/sample.png differs from $expected in $differing pixels ($work/difference.png)"
  status=1
fi

timeout 120 sh "$view" "$bin" "$work/missing.png" missing.zip >"$work/missing.log" 2>&1
code=$?
for line in "zipgfx-view: cannot open archive missing.zip" \
  "view.sh: zipgfx-view.exe ended with status 1 before its window appeared"; do
  if ! tr -d '\r' <"$work/missing.log" | grep -qxF "$line"; then
    echo "view_script_test: a missing archive does not say: $line"
    status=1
  fi
done
if [ $code -ne 1 ] || [ -e "$work/missing.png" ]; then
  echo "view_script_test: a missing archive ends with status $code (wanted 1; 124: the time ran out)" \
    "and $([ -e "$work/missing.png" ] && echo a || echo no) picture:"
  cat "$work/missing.log"
  status=1
fi
exit $status
