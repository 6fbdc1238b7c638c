#!/bin/sh
# The dialog at 125, 150 and 200 % display scale: for each, a prefix of its own whose DPI
# (HKCU\Control Panel\Desktop LogPixels) is set before its server starts, as Windows reads
# the scale at logon. Runs the DisplayScale tests of app_tests there, in the caller's display.
# Usage: display_scale_test.sh <app_tests.exe, Unix path>
set -u
TESTS=$1
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="$ROOT/build/wine-dpi"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
WINE=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$WINE" wineboot -i >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
fi
status=0
for dpi in 120 144 192; do
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -k 2>/dev/null
  /usr/lib/wine/wineserver -w
  echo "== $dpi DPI"
  out="$WINEPREFIX/display-scale-$dpi.log"
  filter='DisplayScale.*'
  [ "$dpi" = 192 ] && filter='DisplayScale.*:DisplayScaleAt200.*'
  (cd "$(dirname "$TESTS")" && VELLUCENT_DPI=$dpi "$WINE" "$(basename "$TESTS")" --gtest_filter="$filter") \
    >"$out" 2>&1 || status=1
  tr -d '\r' <"$out" | grep -v '^\[       OK \]\|^\[ RUN'
done
/usr/lib/wine/wineserver -k 2>/dev/null
exit $status
