#!/bin/sh
# Installs the Debian packages the build, the tests and the demo need.
# Quiet and quick when everything is present; as non-root it prints the
# exact command to run instead.
set -e
PKGS="googletest g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 \
wine wine64 xvfb xdotool x11-utils imagemagick fonts-dejavu-core cmake make clang-14 libfuzzer-14-dev \
osslsigncode openssl python3 python3-jsonschema python3-yaml gcab"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" != 0 ]; then
  echo "missing packages:$missing" >&2
  echo "run: sudo apt-get update && sudo apt-get install -y --no-install-recommends$missing" >&2
  exit 1
fi
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing >/dev/null
