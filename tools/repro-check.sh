#!/bin/sh
# Reproducible build check: builds both executables once more from a copy of the sources
# in another folder and compares them byte for byte with dist/.
# Usage: tools/repro-check.sh   (after make all)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
COPY="$ROOT/build/repro"
rm -rf "$COPY"
mkdir -p "$COPY/src"
cd "$ROOT"
git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$COPY/src"
cd "$COPY/src"
status=0
for arch in i686:VellucentSetup x86_64:VellucentSetup-x64; do
  toolchain=${arch%%:*}; exe=${arch#*:}
  cmake -S . -B "build/$toolchain" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
  cmake --build "build/$toolchain" -j "$(nproc)" --target VellucentSetup >/dev/null
  if cmp -s "dist/$exe.exe" "$ROOT/dist/$exe.exe"; then
    echo "reproducible: $exe.exe ($(sha256sum < "dist/$exe.exe" | cut -c1-16)...) built again elsewhere is identical"
  else
    echo "NOT reproducible: $exe.exe differs from the one built in $COPY/src:"
    cmp -l "dist/$exe.exe" "$ROOT/dist/$exe.exe" | head -5
    status=1
  fi
done
rm -rf "$COPY"
exit $status
