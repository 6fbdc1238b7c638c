#!/bin/sh
# Signs executables with the vendor's Authenticode certificate (osslsigncode), in place.
# The payload resources are not touched: the signature is appended and the header's
# checksum and certificate-table entry are all that change before it.
#
#   SIGN_PKCS12=vendor.p12 [SIGN_PASS=...]            a PKCS#12 file with key and chain, or
#   SIGN_CERT=cert.pem SIGN_KEY=key.pem [SIGN_PASS=...] a PEM certificate (chain) and key
#   SIGN_TIMESTAMP_URL=http://timestamp.example        an RFC 3161 time-stamping service (optional)
#   SIGN_DESCRIPTION, SIGN_URL                         shown by Windows in the signature
# Usage: tools/sign.sh [exe...]   (default: both executables in dist/)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$ROOT/dist/VellucentSetup.exe" "$ROOT/dist/VellucentSetup-x64.exe"
if [ -z "${SIGN_PKCS12:-}" ] && { [ -z "${SIGN_CERT:-}" ] || [ -z "${SIGN_KEY:-}" ]; }; then
  echo "sign: set SIGN_PKCS12, or SIGN_CERT and SIGN_KEY (see README, Signing)" >&2
  exit 2
fi
sign_one() {  # in, out
  if [ -n "${SIGN_PKCS12:-}" ]; then
    set -- -pkcs12 "$SIGN_PKCS12" -in "$1" -out "$2"
  else
    set -- -certs "$SIGN_CERT" -key "$SIGN_KEY" -in "$1" -out "$2"
  fi
  [ -n "${SIGN_PASS:-}" ] && set -- "$@" -pass "$SIGN_PASS"
  [ -n "${SIGN_URL:-}" ] && set -- "$@" -i "$SIGN_URL"
  [ -n "${SIGN_TIMESTAMP_URL:-}" ] && set -- "$@" -ts "$SIGN_TIMESTAMP_URL"
  osslsigncode sign -h sha256 -n "${SIGN_DESCRIPTION:-Vellucent plug-in setup}" "$@" >/dev/null
}
for exe in "$@"; do
  [ -f "$exe" ] || { echo "sign: no $exe (run make first)" >&2; exit 2; }
  rm -f "$exe.signed"
  sign_one "$exe" "$exe.signed"
  mv "$exe.signed" "$exe"
  echo "signed: $exe"
done
