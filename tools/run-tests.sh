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
# A small disk as drive Q: for the full-disk test: room for the older plug-in pair and the
# new builds (the sizes from the build's payload script), which the test then fills.
# Mounting takes root; without it the runner says so and the test skips.
FULL_DISK="$ROOT/build/full-disk"
mkdir -p "$FULL_DISK"
# The builds are stored compressed: their expanded sizes are in their headers.
payload_pages=0
for f in $(sed -n 's/^"[^"]*" 300[01] "\(.*\)"$/\1/p' "$BUILD/res/payload.rc"); do
  expanded=$(od -An -t u4 -j 4 -N 4 "$f" | tr -d ' ')
  payload_pages=$((payload_pages + (expanded + 4095) / 4096))
done
disk_kb=$(( (payload_pages + 8) * 4 ))
mountpoint -q "$FULL_DISK" && umount "$FULL_DISK"
mount -t tmpfs -o size=${disk_kb}k vellucent-full "$FULL_DISK" 2>/dev/null || true
if mountpoint -q "$FULL_DISK"; then
  ln -sfn "$FULL_DISK" "$WINEPREFIX/dosdevices/q:"
  export VELLUCENT_SMALL_DISK=Q:
else
  rm -f "$WINEPREFIX/dosdevices/q:"
  echo "note: no small disk mounted (mounting needs root): the full-disk test will be skipped"
fi
cleanup() {
  xvfb_stop
  /usr/lib/wine/wineserver -k 2>/dev/null
  rm -f "$WINEPREFIX/dosdevices/q:"
  mountpoint -q "$FULL_DISK" && umount "$FULL_DISK"
}
trap cleanup EXIT INT TERM
# One session for the whole run, kept while no program runs (the signing test runs none for
# seconds). On a busy machine Wine's session may bring its desktop up before COM's service
# answers, and then the desktop's shell never answers (the help-link tests need it): such a
# session is ended and started again.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  /usr/lib/wine/wineserver -k 2>/dev/null
  /usr/lib/wine/wineserver -w
  /usr/lib/wine/wineserver -p
  "$WINE" "$BUILD/tests/app/session_ready.exe" && break
  echo "note: session $attempt came up without the desktop's shell"
done
ctest --test-dir "$BUILD" --output-on-failure --timeout 300
