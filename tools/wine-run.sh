#!/bin/sh
# CTest's cross-compiling emulator: runs one Windows program in the test prefix.
WINE_PREFIX_NAME=wine-test
. "$(dirname "$0")/wine-env.sh"
wine_prefix_ready
exec "$WINE" "$@"
