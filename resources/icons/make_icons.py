#!/usr/bin/env python3
"""Draws the program's two icons and writes them as .ico files (32 x 32, 16 colours, 4 bits a
pixel, with an AND mask for transparency).

    python3 make_icons.py [output-folder]
    python3 make_icons.py --standard platform/standard_icons.cpp

book.ico is the program's icon: a closed book with a label on its cover and its pages showing.
arrow.ico is an arrow pointing right, from the search side of the main dialog to the result side.
With --standard it writes instead the C++ source of the layer's standard icons (the ones
LoadIcon gives for a null instance, and message boxes show).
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


def disc(image, radius, colour):
    centre = (SIZE - 1) / 2
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - centre) ** 2 + (y - centre) ** 2 <= radius * radius:
                image[y][x] = colour


def glyph(image, rows, left, top, colour):
    """Paints the '#' cells of rows, each cell two pixels square."""
    for dy, row in enumerate(rows):
        for dx, cell in enumerate(row):
            if cell == "#":
                fill(image, left + 2 * dx, top + 2 * dy, left + 2 * dx + 1, top + 2 * dy + 1,
                     colour)


QUESTION = [".###.", "#...#", "....#", "...#.", "..#..", "..#..", ".....", "..#.."]
INFO = ["#", ".", "#", "#", "#", "#", "#", "#"]
BANG = ["#", "#", "#", "#", "#", ".", "#"]


def application():
    image = blank()
    fill(image, 2, 4, 29, 27, WHITE)
    fill(image, 2, 4, 29, 9, NAVY)           # the caption bar
    fill(image, 25, 5, 28, 8, SILVER)        # a button on it
    outline(image, BLACK)
    return image


def hand():
    image = blank()
    disc(image, 14.5, RED)
    outline(image, BLACK)
    for i in range(-6, 7):                   # a white cross
        for w in (0, 1):
            image[15 + i][15 + i + w] = WHITE
            image[15 + i][16 - i - w] = WHITE
    return image


def question():
    image = blank()
    disc(image, 14.5, BLUE)
    outline(image, BLACK)
    glyph(image, QUESTION, 11, 8, WHITE)
    return image


def exclamation():
    image = blank()
    for y in range(2, 30):                   # a triangle standing on its base
        half = (y - 2) * 14.5 / 27
        for x in range(SIZE):
            if abs(x - 15.5) <= half:
                image[y][x] = YELLOW
    outline(image, BLACK)
    glyph(image, BANG, 15, 11, BLACK)
    return image


def asterisk():
    image = blank()
    disc(image, 14.5, BLUE)
    outline(image, BLACK)
    glyph(image, INFO, 15, 8, WHITE)
    return image


STANDARD = ((32512, application), (32513, hand), (32514, question), (32515, exclamation),
            (32516, asterisk))


def standard_source():
    out = ["// Generated by resources/icons/make_icons.py --standard. Do not edit.",
           "// The standard icons: application, hand, question, exclamation, asterisk.",
           "// Sixteen bytes a row, as generated, so no formatting.", "// clang-format off",
           '#include "platform/icon.h"', "", "namespace lx {", "namespace {", ""]
    for number, draw in STANDARD:
        data = ico_bytes(draw())
        out.append("const unsigned char kIcon%d[] = {" % number)
        for i in range(0, len(data), 16):
            out.append("    " + " ".join("%d," % b for b in data[i:i + 16]))
        out.append("};")
        out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("const res::Icon kStandardIcons[] = {")
    for number, _ in STANDARD:
        out.append('    {"#%d", kIcon%d, sizeof kIcon%d},' % (number, number, number))
    out.append("};")
    out.append("const std::size_t kStandardIconCount = sizeof kStandardIcons / sizeof kStandardIcons[0];")
    out.append("")
    out.append("}  // namespace lx")
    return "\n".join(out) + "\n"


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
    if len(sys.argv) == 3 and sys.argv[1] == "--standard":
        with open(sys.argv[2], "w") as out:
            out.write(standard_source())
        return
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, image in (("book.ico", book()), ("arrow.ico", arrow())):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(ico_bytes(image))


if __name__ == "__main__":
    main()
