#!/bin/sh
# winget manifest test: the set that `make winget` writes, made here from the test build's
# settings and the release executable, passes Microsoft's published JSON schemas (1.10.0),
# names the executable's SHA-256 and the switches and exit codes the setup has. The schemas
# are Microsoft's published ones (MIT licence, in tests/winget/schemas-1.10.0/).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/win64}
OUT="$ROOT/build/winget-test"
rm -rf "$OUT"
/usr/bin/python3 "$ROOT/tools/winget.py" "$BUILD/CMakeCache.txt" "$ROOT/dist/VellucentSetup.exe" "$OUT" >/dev/null
/usr/bin/python3 "$ROOT/tools/winget-check.py" "$ROOT/tests/winget/schemas-1.10.0" "$OUT" "$ROOT/dist/VellucentSetup.exe"
