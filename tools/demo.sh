#!/bin/sh
# The installer under Wine on the built-in demo: a private prefix with a few image
# editors registered. With a display the user gets the real window; without one the demo
# runs in Xvfb and performs an install with real pointer clicks, saving a screenshot of
# each step under build/demo/.
set -u
WINE_PREFIX_NAME=wine-demo
. "$(dirname "$0")/wine-env.sh"
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/demo-seed.sh"
EXE="$ROOT/dist/VellucentSetup-x64.exe"
SHOTS="$ROOT/build/demo"

# The display comes first: Wine's desktop process, started by the first Wine program,
# stays on the display it found.
if [ -n "${DISPLAY:-}" ]; then
  wine_prefix_ready
  demo_seed
  "$WINE" "$EXE"
  status=$?
  WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -w
  exit $status
fi

xvfb_start || exit 1
wine_prefix_ready
demo_seed
cleanup() {
  [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null
  WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null
  xvfb_stop
}
trap cleanup EXIT INT TERM
rm -rf "$SHOTS"
mkdir -p "$SHOTS"

fail() { echo "demo: $*" >&2; exit 1; }
shot() { import -window root "$SHOTS/$1.png" && echo "  screenshot build/demo/$1.png"; }

"$WINE" "$EXE" &
PID=$!

# The dialog: the one 500 x 292 window of the installer.
DIALOG=""
i=0
while [ -z "$DIALOG" ]; do
  i=$((i + 1))
  [ $i -gt 100 ] && fail "the installer window did not appear"
  sleep 0.2
  for w in $(xdotool search --onlyvisible --classname 'vellucentsetup-x64.exe' 2>/dev/null); do
    case "$(xdotool getwindowgeometry "$w" 2>/dev/null)" in *"Geometry: 500x292"*) DIALOG=$w ;; esac
  done
done
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
LEFT=$X TOP=$Y
sleep 1

# A press and release with the real pointer at a point of the dialog's client area.
click() {
  xdotool mousemove $((LEFT + $1 - 4)) $((TOP + $2)) sleep 0.1 mousemove $((LEFT + $1)) $((TOP + $2)) \
    sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
  sleep 0.8
}

echo "The installer is up; the target list shows the discovered plug-in folders."
shot 1-start
echo "Opening the target list and choosing the second folder..."
click 250 240
shot 2-list-open
click 250 273
# Hovering INSTALL shows its caption in the status strip.
xdotool mousemove $((LEFT + 400)) $((TOP + 278)) sleep 0.1 mousemove $((LEFT + 405)) $((TOP + 280))
sleep 0.5
shot 3-install-state
echo "Pressing INSTALL..."
click 405 280
shot 4-finished
echo "Pressing FINISH..."
click 465 280
i=0
while kill -0 "$PID" 2>/dev/null; do
  i=$((i + 1))
  [ $i -gt 50 ] && fail "the installer did not end after FINISH"
  sleep 0.2
done
wait "$PID"
status=$?
PID=""
[ $status -eq 0 ] || fail "the installer ended with $status"

echo "Installed files:"
found=0
for f in "$WINEPREFIX"/drive_c/Program\ Files*/*/*/*/Quillane/* "$WINEPREFIX"/drive_c/Program\ Files*/*/*/Quillane/*; do
  [ -f "$f" ] || continue
  found=1
  printf '  C:%s  (%s bytes)\n' "$(echo "${f#"$WINEPREFIX/drive_c"}" | tr / '\\')" "$(stat -c %s "$f")"
done
[ $found -eq 1 ] || fail "no plug-in file was installed"
