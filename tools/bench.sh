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
cmake --build "$B64" -j "$(nproc)" --target bench floor_dialog bench_payload VellucentSetup SetupRealSize >/dev/null
cmake --build "$ROOT/build/win32" -j "$(nproc)" --target VellucentSetup >/dev/null

# The size peers: NSIS installers of the same two files as a vendor would make them (solid
# LZMA, the 32-bit Unicode stub), with the sample plug-ins and with real-size builds (the
# C++ runtime DLLs, about 2 MB each, as the test copy of the setup carries them).
REAL="$B64/tests/app/realsize"
size_peer() {  # name, 32-bit file, 64-bit file
  cat > "$OUT/$1.nsi" <<NSI
Unicode true
SetCompressor /SOLID lzma
Name "Vellucent"
OutFile "$OUT/$1.exe"
InstallDir "\$PROGRAMFILES\\Vellucent"
RequestExecutionLevel admin
Page directory
Page instfiles
Section
  SetOutPath \$INSTDIR
  File "$2"
  File "$3"
SectionEnd
NSI
  makensis -V1 "$OUT/$1.nsi" >/dev/null
}
size_peer nsis-sample "$B64/res/sample32.8bf" "$B64/res/sample64.8bf"
size_peer nsis-real "$REAL/i686.dll" "$REAL/x86_64.dll"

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
  for p in wine-bench-demo wine-bench-big wine-bench-192; do WINEPREFIX="$ROOT/build/$p" /usr/lib/wine/wineserver -k 2>/dev/null || true; done
}
trap stop EXIT INT TERM
win() { echo "Z:$1" | tr / '\\'; }
run_in() {  # prefix name, then the bench's arguments
  WINE_PREFIX_NAME=$1
  shift
  (
    . "$ROOT/tools/wine-env.sh"
    wine_prefix_ready
    if [ "$WINE_PREFIX_NAME" != wine-bench-big ]; then . "$ROOT/tools/demo-seed.sh"; demo_seed; fi
    if [ "$WINE_PREFIX_NAME" = wine-bench-192 ]; then
      # 200 %: the DPI is read when the prefix's server starts.
      "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
      /usr/lib/wine/wineserver -k 2>/dev/null || true
      /usr/lib/wine/wineserver -w
    fi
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
  run_in wine-bench-192 startup "demo registry, 200 % (192 DPI)" "$RUNS" "$INSTALLER" "$FLOOR"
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
  echo "Release's own bytes / NSIS stub: $(awk "BEGIN { printf \"%.2f\", $own / $stub_size }") (goal: at most 0.6)."
  echo
  # The art: PNG drawn for three scales, against the one scale of 24-bit BMP it replaced.
  art=$(cat "$ROOT"/res/art/100/*.png "$ROOT"/res/art/150/*.png "$ROOT"/res/art/200/*.png | wc -c)
  bmp=588356
  echo "| art | bytes |"
  echo "|---|---|"
  echo "| PNG for 100, 150 and 200 % (res/art/*/) | $art |"
  echo "| 24-bit BMP for 100 % only, before | $bmp |"
  echo
  echo "Art / BMP before: $(awk "BEGIN { printf \"%.2f\", $art / $bmp }"); art bytes $art (goal: at most 102400)."
  echo
  # The whole download. With real-size builds: the release less its stored sample builds,
  # plus the same builds stored from the real-size files (what a vendor's release would be).
  release=$(stat -c %s "$ROOT/dist/VellucentSetup.exe")
  stored_sample=$(( $(stat -c %s "$ROOT/build/win32/res/payload32.vcab") + $(stat -c %s "$ROOT/build/win32/res/payload64.vcab") ))
  stored_real=$(( $(stat -c %s "$REAL/i686.vcab") + $(stat -c %s "$REAL/x86_64.vcab") ))
  release_real=$(( release - stored_sample + stored_real ))
  nsis_sample=$(stat -c %s "$OUT/nsis-sample.exe")
  nsis_real=$(stat -c %s "$OUT/nsis-real.exe")
  echo "| download | ours | NSIS (solid LZMA) | ours / NSIS | goal |"
  echo "|---|---|---|---|---|"
  echo "| sample plug-ins | $release | $nsis_sample | $(awk "BEGIN { printf \"%.2f\", $release / $nsis_sample }") | at most 1.5 |"
  echo "| real-size builds (2 x ~2 MB) | $release_real | $nsis_real | $(awk "BEGIN { printf \"%.2f\", $release_real / $nsis_real }") | at most 1.3 |"
  echo
  echo "Stored builds (our header and an MSZIP cabinet): sample $stored_sample bytes, real-size $stored_real bytes of $(( $(stat -c %s "$REAL/i686.dll") + $(stat -c %s "$REAL/x86_64.dll") )); the decoder is the system's cabinet.dll: 0 bytes of the release."
} | tee "$OUT/results.md"
