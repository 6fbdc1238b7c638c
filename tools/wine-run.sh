#!/bin/sh
# CTest's cross-compiling emulator: runs one Windows program in the test prefix.
. "$(dirname "$0")/wine-env.sh" wine-test
wine_prefix_ready
exec "$WINE" "$@"
