#!/usr/bin/env python3
"""Writes a 32 x 32 monochrome pointing-hand cursor (.cur) with its hot spot at (13, 10)."""
import struct
import sys

# '#' outline (black), '.' fill (white), ' ' transparent. Row 0 is the top; the fingertip
# is at column 13, row 10.
HAND = """
            ##
           #..#
           #..#
           #..#
           #..#
           #..###
           #..#..###
         ###..#..#..##
        #..#..#..#..#.#
        #..#........#.#
        #.#.........#.#
         #............#
         #...........#
          #..........#
          #..........#
           #........#
           #........#
           ##########
"""

def main(path):
    rows = HAND.strip("\n").split("\n")
    top = 10  # the fingertip row of the art above goes to y = 10
    grid = [[" "] * 32 for _ in range(32)]
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            if 0 <= top + r < 32 and c < 32:
                grid[top + r][c] = ch
    xor_rows, and_rows = [], []
    for y in range(31, -1, -1):  # bottom-up
        xor_bits = and_bits = 0
        for x in range(32):
            ch = grid[y][x]
            bit = 1 << (31 - x)
            if ch == ".":
                xor_bits |= bit
            elif ch == " ":
                and_bits |= bit
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", 32, 32, 2, 0, 13, 10, len(image), 22)
    with open(path, "wb") as f:
        f.write(directory + image)

if __name__ == "__main__":
    main(sys.argv[1])
