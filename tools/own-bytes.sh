#!/bin/sh
# Prints the bytes of a PE executable that are its own code and data: the file size less
# the raw size of its resource section.
set -eu
exe=$1
size=$(stat -c %s "$exe")
rsrc=$(x86_64-w64-mingw32-objdump -h "$exe" | awk '$2 == ".rsrc" { print $3 }')
rsrc_raw=$(( (0x${rsrc:-0} + 511) / 512 * 512 ))
echo $(( size - rsrc_raw ))
