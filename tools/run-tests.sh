#!/bin/sh
# Runs the CTest suites of a build folder under wine64 in the test prefix, inside an
# Xvfb display of their own; stops that display and the prefix's wineserver afterwards.
set -u
BUILD=${1:-build/win64}
WINE_PREFIX_NAME=wine-test
. "$(dirname "$0")/wine-env.sh"
. "$(dirname "$0")/xvfb.sh"
wine_prefix_ready
xvfb_start || exit 1
# A 64 KB disk as drive Q: for the full-disk test (as root; the test skips without it).
FULL_DISK="$ROOT/build/full-disk"
mkdir -p "$FULL_DISK"
mountpoint -q "$FULL_DISK" || mount -t tmpfs -o size=64k vellucent-full "$FULL_DISK" 2>/dev/null || true
if mountpoint -q "$FULL_DISK"; then
  ln -sfn "$FULL_DISK" "$WINEPREFIX/dosdevices/q:"
else
  rm -f "$WINEPREFIX/dosdevices/q:"
  echo "note: no small disk mounted (not root?): the full-disk test will be skipped"
fi
cleanup() {
  xvfb_stop
  /usr/lib/wine/wineserver -k 2>/dev/null
  rm -f "$WINEPREFIX/dosdevices/q:"
  mountpoint -q "$FULL_DISK" && umount "$FULL_DISK"
}
trap cleanup EXIT INT TERM
ctest --test-dir "$BUILD" --output-on-failure --timeout 300
