#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz natively (clang 14, ASan and UBSan) and runs
# each for the given number of seconds over its committed seed corpus.
# Usage: tools/fuzz.sh [seconds per target]   (make fuzz: 60, make test: a few)
set -eu
SECONDS_EACH=${1:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build/fuzz"
mkdir -p "$OUT"
CXX=clang++-14
FLAGS="-std=c++17 -fshort-wchar -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-exceptions"
FLAGS="$FLAGS -I$ROOT/tests/fuzz -I$ROOT -DWIN32_LEAN_AND_MEAN -Wall -Wno-unused-function"

build() {  # name, sources...
  name=$1; shift
  macro=$(echo "$name" | tr a-z A-Z)
  src=""
  for s in "$@"; do src="$src $ROOT/$s"; done
  # shellcheck disable=SC2086
  $CXX $FLAGS -DFUZZ_$macro -o "$OUT/$name" "$ROOT/tests/fuzz/text_fuzz.cpp" $src
}
build path_text discovery/path_text.cpp
build payload_name deploy/payload_name.cpp discovery/path_text.cpp
build add_candidate discovery/candidates.cpp discovery/path_text.cpp
build payload_header deploy/payload_header.cpp
build image_compare install/image_compare.cpp

status=0
for name in path_text payload_name add_candidate payload_header image_compare; do
  # New finds go to build/; the committed seeds are only read. A crash leaves its input
  # in build/fuzz/ as crash-<hash>: add it to tests/fuzz/corpus/<name>/ with the fix.
  mkdir -p "$OUT/corpus-$name"
  if ! (cd "$OUT" && ASAN_OPTIONS=detect_leaks=0 "./$name" -max_total_time="$SECONDS_EACH" -print_final_stats=0 \
        -artifact_prefix="$OUT/$name-" "corpus-$name" "$ROOT/tests/fuzz/corpus/$name" >"$name.log" 2>&1); then
    echo "fuzz $name: FAILED (see build/fuzz/$name.log)"; tail -30 "$OUT/$name.log"; status=1
  else
    echo "fuzz $name: $(grep -Eo 'Done [0-9]+ runs' "$OUT/$name.log" | tail -1) in ${SECONDS_EACH}s, no finding"
  fi
done
exit $status
