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
trap 'xvfb_stop; /usr/lib/wine/wineserver -k 2>/dev/null' EXIT INT TERM
ctest --test-dir "$BUILD" --output-on-failure --timeout 300
