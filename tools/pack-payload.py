#!/usr/bin/env python3
"""Stores a plug-in build the way the setup carries it: a header ("VCAB", the expanded size
as a 32-bit little-endian number, the SHA-256 of the build as 64 upper-case hex digits)
followed by an MSZIP cabinet of the build, made by Debian's gcab. The same build gives the
same bytes on every machine (the file's time in the cabinet is fixed).

Usage: tools/pack-payload.py PLUGIN OUT"""
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    plugin, out = sys.argv[1:]
    with open(plugin, "rb") as f:
        data = f.read()
    if not 0 < len(data) <= 256 << 20:
        sys.exit("a plug-in build of %d bytes cannot be carried" % len(data))
    with tempfile.TemporaryDirectory() as work:
        # One file of a fixed name and time: nothing of the build machine in the cabinet.
        inside = os.path.join(work, "plugin")
        shutil.copyfile(plugin, inside)
        os.utime(inside, (315532800, 315532800))  # 1980-01-01, the cabinet's earliest date
        cabinet = os.path.join(work, "plugin.cab")
        subprocess.run(["gcab", "-c", "-z", "-n", cabinet, inside], check=True)
        with open(cabinet, "rb") as f:
            packed = f.read()
    header = b"VCAB" + struct.pack("<I", len(data)) + hashlib.sha256(data).hexdigest().upper().encode()
    with open(out + ".tmp", "wb") as f:
        f.write(header + packed)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
