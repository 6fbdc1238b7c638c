#!/usr/bin/env python3
"""Makes stored builds of packaging mix-ups, for the tests of a damaged setup: each is well
formed (tools/pack-payload.py's header and cabinet, the cabinet's own checks all pass) and its
header gives the expanded size and SHA-256 of BUILD, but its cabinet holds other bytes of that
very size:
  first.vcab, middle.vcab, last.vcab  BUILD with its first, middle or last byte changed
  other.vcab                          OTHER (another build) cut or padded to BUILD's size

Usage: tools/mixed-up-payload.py BUILD OTHER OUTDIR"""
import hashlib
import os
import subprocess
import sys
import tempfile

PACK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pack-payload.py")


def stored_as(build, content, out):
    """Packs content, then puts the header's size and hash of build in its place."""
    with tempfile.TemporaryDirectory() as work:
        plain = os.path.join(work, "content")
        with open(plain, "wb") as f:
            f.write(content)
        packed = os.path.join(work, "content.vcab")
        subprocess.run([sys.executable, PACK, plain, packed], check=True)
        with open(packed, "rb") as f:
            stored = bytearray(f.read())
    assert stored[:4] == b"VCAB" and int.from_bytes(stored[4:8], "little") == len(build)
    stored[8:72] = hashlib.sha256(build).hexdigest().upper().encode()
    with open(out, "wb") as f:
        f.write(bytes(stored))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        build = f.read()
    with open(sys.argv[2], "rb") as f:
        other = f.read()
    outdir = sys.argv[3]
    os.makedirs(outdir, exist_ok=True)

    def changed(at):
        content = bytearray(build)
        content[at] ^= 0x01
        return bytes(content)

    fitted = (other + bytes(len(build)))[: len(build)]
    assert fitted != build
    for name, content in (("first", changed(0)), ("middle", changed(len(build) // 2)),
                          ("last", changed(len(build) - 1)), ("other", fitted)):
        stored_as(build, content, os.path.join(outdir, name + ".vcab"))


if __name__ == "__main__":
    main()
