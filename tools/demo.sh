#!/bin/sh
# Starts the installer under wine64 in the demo prefix.
. "$(dirname "$0")/wine-env.sh" wine-demo
wine_prefix_ready
exec "$WINE" "$ROOT/dist/VellucentSetup-x64.exe"
