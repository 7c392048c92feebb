#!/usr/bin/env python3
"""Draws the program's two icons and writes them as .ico files (32 x 32, 16 colours, 4 bits a
pixel, with an AND mask for transparency).

    python3 make_icons.py [output-folder]

book.ico is the program's icon: a closed book with a label on its cover and its pages showing.
arrow.ico is an arrow pointing right, from the search side of the main dialog to the result side.
"""
import os
import struct
import sys

SIZE = 32

# The 16 colours of the classic display palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, NAVY, TEAL, SILVER, GRAY = 0, 1, 2, 4, 6, 7, 8
RED, YELLOW, BLUE, WHITE = 9, 11, 12, 15
CLEAR = None  # a transparent pixel


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def fill(image, left, top, right, bottom, colour):
    """Fills the rectangle with inclusive corners."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            image[y][x] = colour


def outline(image, colour):
    """Paints every drawn pixel that touches a transparent one (or the edge) in colour."""
    edges = []
    for y in range(SIZE):
        for x in range(SIZE):
            if image[y][x] is CLEAR:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < SIZE and 0 <= ny < SIZE) or image[ny][nx] is CLEAR:
                    edges.append((x, y))
                    break
    for x, y in edges:
        image[y][x] = colour


def book():
    image = blank()
    fill(image, 8, 25, 26, 28, WHITE)        # the pages below the cover
    fill(image, 24, 4, 26, 28, WHITE)        # and beside it
    for y in (26, 27):                       # page edges
        fill(image, 9, y, 25, y, SILVER)
    for x in (25,):
        fill(image, x, 5, x, 27, SILVER)
    fill(image, 5, 2, 23, 25, MAROON)        # the cover
    fill(image, 5, 2, 8, 25, RED)            # the spine, lighter
    fill(image, 8, 2, 8, 25, MAROON)
    fill(image, 12, 7, 20, 12, YELLOW)       # the label
    fill(image, 13, 9, 19, 9, BLACK)         # two lines of title on it
    fill(image, 14, 11, 18, 11, BLACK)
    outline(image, BLACK)
    return image


def arrow():
    image = blank()
    fill(image, 3, 12, 17, 19, GREEN)        # the shaft
    tip, centre = 29, 15.5
    for x in range(15, tip + 1):             # the head: a triangle narrowing to the tip
        half = (tip - x) * 0.9 + 0.5
        for y in range(SIZE):
            if abs(y - centre) <= half:
                image[y][x] = GREEN
    fill(image, 4, 13, 16, 14, 10)           # a lit edge along the top of the shaft
    outline(image, BLACK)
    return image


def ico_bytes(image):
    """One 32 x 32, 4-bit image with its AND mask; rows are stored bottom-up."""
    colour_rows = b""
    mask_rows = b""
    for y in reversed(range(SIZE)):
        row = image[y]
        nibbles = [(BLACK if p is CLEAR else p) for p in row]
        colour_rows += bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, SIZE, 2))
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is CLEAR else 0)
        mask_rows += struct.pack(">I", bits)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(colour_rows) + len(mask_rows), 0, 0, 16, 0)
    data = header + palette + colour_rows + mask_rows
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(data), 6 + 16)
    return directory + entry + data


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, image in (("book.ico", book()), ("arrow.ico", arrow())):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(ico_bytes(image))


if __name__ == "__main__":
    main()
