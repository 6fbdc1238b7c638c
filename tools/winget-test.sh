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
setting() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
/usr/bin/python3 "$ROOT/tools/winget-check.py" "$ROOT/tests/winget/schemas-1.10.0" "$OUT" "$ROOT/dist/VellucentSetup.exe" \
  "$(setting VENDOR_COMPANY) $(setting PRODUCT_NAME)"
# A download address without the version would break the published hash at the next
# release: refused.
sed 's|^RELEASE_DOWNLOAD_URL:STRING=.*|RELEASE_DOWNLOAD_URL:STRING=https://example.invalid/VellucentSetup.exe|' \
  "$BUILD/CMakeCache.txt" > "$OUT.cache"
if /usr/bin/python3 "$ROOT/tools/winget.py" "$OUT.cache" "$ROOT/dist/VellucentSetup.exe" "$OUT-refused" >/dev/null 2>&1; then
  echo "a download address without the version was accepted"; exit 1
fi
rm -rf "$OUT.cache" "$OUT-refused"
echo "a download address without the version is refused"
