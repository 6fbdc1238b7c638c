#!/bin/sh
# The uninstaller removes itself, the product is installed again before the restart, and
# then the machine restarts (Wine's server started again carries out the pending renames and
# deletions, as a restart does): the uninstaller the entry names is still there, and it is
# the setup's bytes. Only what the removal put aside went at the restart.
# Usage: restart_test.sh <setup, Unix path> <uninstaller folder, Windows path>
# Runs in the test prefix (WINEPREFIX) while no other program of it runs.
set -u
SETUP=$1
FOLDER=$2
WINE=/usr/lib/wine/wine64
TARGET='C:\restart-test\'
UNINSTALLER="$FOLDER\\uninstall.exe"
UNIX_UNINSTALLER="$WINEPREFIX/drive_c/$(printf '%s' "${FOLDER#C:\\}" | tr '\\' '/')/uninstall.exe"
fail() { echo "FAIL: $*"; "$WINE" "$SETUP" /U /S >/dev/null 2>&1; rm -rf "$WINEPREFIX/drive_c/restart-test"; exit 1; }
run() { "$WINE" "$@" >/dev/null 2>&1; echo $?; }

[ "$(run "$SETUP" /S "/D=$TARGET")" = 0 ] || fail "the first install"
cmp -s "$UNIX_UNINSTALLER" "$SETUP" || fail "no uninstaller after the first install"
[ "$(run "$UNINSTALLER" /U /S)" = 0 ] || fail "the removal through the uninstaller"
[ -e "$UNIX_UNINSTALLER" ] && fail "the uninstaller is still at its name after the removal"
[ "$(run "$SETUP" /S "/D=$TARGET")" = 0 ] || fail "the install before the restart"
/usr/lib/wine/wineserver -k
/usr/lib/wine/wineserver -w
"$WINE" cmd /c exit >/dev/null 2>&1
/usr/lib/wine/wineserver -w
cmp -s "$UNIX_UNINSTALLER" "$SETUP" || fail "the restart took the new uninstaller"
ls "$(dirname "$UNIX_UNINSTALLER")" | grep -q '^~' && fail "what the removal put aside is still there"
[ "$(run "$UNINSTALLER" /U /S)" = 0 ] || fail "the last removal"
rm -rf "$WINEPREFIX/drive_c/restart-test"
echo "the uninstaller installed before the restart survived it"
