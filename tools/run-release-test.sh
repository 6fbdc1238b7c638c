#!/bin/sh
# Runs the end-to-end test of the 32-bit release build, dist/VellucentSetup.exe, as a
# 32-bit process on 64-bit Windows: 32-bit Wine under qemu user emulation (tools/wow32.sh),
# driven by the x64 test program in the same prefix, inside an Xvfb display of its own.
set -u
BUILD=${1:-build/win64}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/wow32.sh"
. "$ROOT/tools/xvfb.sh"
wow32_ready || exit 1
xvfb_start || exit 1
trap 'xvfb_stop; /usr/lib/wine/wineserver -k 2>/dev/null' EXIT INT TERM
cd "$ROOT/$BUILD"
{ VELLUCENT_RELEASE_TEST=1 "$WOW_WINE64" tests/app/app_tests.exe --gtest_filter='ReleaseBuild.*' 2>&1
  echo $? > release-test.status; } | tr -d '\r'
exit "$(cat release-test.status)"
