#!/bin/sh
# make bench: one table of discovery, start-up, deployment and size, each against its floor
# or its peer, under Wine (x64 build) pinned to one core. Writes build/bench/results.md.
# Usage: tools/bench.sh [runs]   (default 7)
set -eu
RUNS=${1:-7}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
B64="$ROOT/build/win64"
OUT="$ROOT/build/bench"
mkdir -p "$OUT"
command -v makensis >/dev/null || { [ "$(id -u)" = 0 ] && apt-get install -y -qq --no-install-recommends nsis >/dev/null; }
cmake --build "$B64" -j "$(nproc)" --target bench floor_dialog bench_payload VellucentSetup >/dev/null

# The peer: an NSIS installer of the same two plug-in files (its x64 stub: the bench runs
# the x64 build, and this Wine runs no 32-bit program).
cat > "$OUT/peer.nsi" <<NSI
Unicode true
Target amd64-unicode
Name "Vellucent"
OutFile "$OUT/nsis-peer.exe"
InstallDir "\$PROGRAMFILES\\Vellucent"
RequestExecutionLevel user
Page directory
Page instfiles
Section
  SetOutPath \$INSTDIR
  File "$B64/res/sample32.8bf"
  File "$B64/res/sample64.8bf"
SectionEnd
NSI
makensis -V1 "$OUT/peer.nsi" >/dev/null

. "$ROOT/tools/xvfb.sh"
xvfb_start
stop() {
  xvfb_stop
  for p in wine-bench-demo wine-bench-big; do WINEPREFIX="$ROOT/build/$p" /usr/lib/wine/wineserver -k 2>/dev/null || true; done
}
trap stop EXIT INT TERM
win() { echo "Z:$1" | tr / '\\'; }
run_in() {  # prefix name, then the bench's arguments
  WINE_PREFIX_NAME=$1
  shift
  (
    . "$ROOT/tools/wine-env.sh"
    wine_prefix_ready
    if [ "$WINE_PREFIX_NAME" = wine-bench-demo ]; then . "$ROOT/tools/demo-seed.sh"; demo_seed; fi
    cd "$B64/tests/bench"
    taskset -c 0 "$WINE" bench.exe "$@" | tr -d '\r'
    /usr/lib/wine/wineserver -k 2>/dev/null || true
  )
}
INSTALLER=$(win "$ROOT/dist/VellucentSetup-x64.exe")
FLOOR=$(win "$B64/tests/bench/floor_dialog.exe")
PEER=$(win "$OUT/nsis-peer.exe")
{
  echo "## Benchmark ($RUNS paired runs each; Wine, x64 build, one core)"
  echo
  run_in wine-bench-demo startup "demo registry" "$RUNS" "$INSTALLER" "$FLOOR" "$PEER"
  run_in wine-bench-demo breakdown "demo registry" "$RUNS"
  run_in wine-bench-big seed-big
  run_in wine-bench-big discovery "$RUNS"
  run_in wine-bench-big startup "big registry" "$RUNS" "$INSTALLER" "$FLOOR"
  run_in wine-bench-big breakdown "big registry" "$RUNS"
  run_in wine-bench-big deploy "$RUNS" "$(win "$B64/tests/bench/bench_payload.dll")"
  own=$("$ROOT/tools/own-bytes.sh" "$ROOT/dist/VellucentSetup.exe")
  # The release is 32-bit: its peer is the smallest 32-bit stub.
  stub=$(ls -S -r /usr/share/nsis/Stubs/*-x86-* | head -1)
  stub_size=$(stat -c %s "$stub")
  echo "### Size"
  echo
  echo "| file | bytes |"
  echo "|---|---|"
  echo "| release executable less its resources (dist/VellucentSetup.exe) | $own |"
  echo "| smallest NSIS stub ($(basename "$stub")) | $stub_size |"
  echo
  echo "Release's own bytes / NSIS stub: $(awk "BEGIN { printf \"%.2f\", $own / $stub_size }") (goal: at most 0.5)."
} | tee "$OUT/results.md"
