#!/bin/sh
# Signing test: a throw-away self-signed code-signing certificate signs copies of both
# executables in build/signed/; the signatures verify (untrusted root only), verify fully
# against that certificate, and everything before the signature is the unsigned file's
# bytes but for the header's checksum and certificate-table entry. The end-to-end suite
# then runs the signed x64 copy.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build/signed"
rm -rf "$OUT"
mkdir -p "$OUT"
cd "$OUT"
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Throw-away Test Vendor" -addext "extendedKeyUsage=codeSigning" \
  -addext "keyUsage=digitalSignature" 2>/dev/null
status=0
for exe in VellucentSetup.exe VellucentSetup-x64.exe; do
  cp "$ROOT/dist/$exe" "$exe"
  SIGN_CERT=cert.pem SIGN_KEY=key.pem "$ROOT/tools/sign.sh" "$OUT/$exe" >/dev/null
  report=$(osslsigncode verify -in "$exe" 2>&1 || true)
  current=$(echo "$report" | sed -n 's/^Current message digest *: *//p' | tr -d ' ')
  calculated=$(echo "$report" | sed -n 's/^Calculated message digest *: *//p' | tr -d ' ')
  errors=$(echo "$report" | grep -E '^\s*Error:' | sed 's/^\s*//' | sort -u)
  if [ -z "$current" ] || [ "$current" != "$calculated" ] || [ "$errors" != "Error: self-signed certificate" ]; then
    echo "sign test: $exe: expected a matching digest and only the untrusted self-signed root"; echo "$report"; status=1
  elif ! osslsigncode verify -CAfile cert.pem -in "$exe" 2>&1 | grep -q "Signature verification: ok"; then
    echo "sign test: $exe does not verify against its own certificate"; status=1
  elif ! python3 - "$ROOT/dist/$exe" "$exe" <<'PY'
import struct, sys
plain, signed = (open(p, 'rb').read() for p in sys.argv[1:3])
nt = struct.unpack_from('<I', plain, 0x3C)[0]
magic = struct.unpack_from('<H', plain, nt + 24)[0]
security = nt + 24 + (112 if magic == 0x20B else 96) + 4 * 8   # data directory 4: certificates
ignored = set(range(nt + 24 + 64, nt + 24 + 68)) | set(range(security, security + 8))
changed = [i for i in range(len(plain)) if i not in ignored and plain[i] != signed[i]]
sys.exit(1 if changed or len(signed) <= len(plain) else 0)
PY
  then
    echo "sign test: $exe: signing changed bytes other than the checksum and the certificate entry"; status=1
  else
    echo "sign test: $exe signed, verified (untrusted root only), payloads untouched"
  fi
done
exit $status
