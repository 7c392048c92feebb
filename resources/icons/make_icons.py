#!/usr/bin/env python3
"""Draws the program's two icons and writes them as .ico files (32 x 32, 16 colours, 4 bits a
pixel, with an AND mask for transparency). The program's icon also holds a 16 x 16 image,
drawn for that size (halving the 32 x 32 one would blur or drop its one-pixel lines), which
the desktop's 16, 24 and 48 pixel icons are made from.

    python3 make_icons.py [output-folder]
    python3 make_icons.py --standard platform/resource/standard_icons.cpp

book.ico is the program's icon: a closed book with a label on its cover and its pages showing,
at 32 x 32 and at 16 x 16.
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


def blank(size=SIZE):
    return [[CLEAR] * size for _ in range(size)]


def fill(image, left, top, right, bottom, colour):
    """Fills the rectangle with inclusive corners."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            image[y][x] = colour


def outline(image, colour):
    """Paints every drawn pixel that touches a transparent one (or the edge) in colour."""
    edges = []
    size = len(image)
    for y in range(size):
        for x in range(size):
            if image[y][x] is CLEAR:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < size and 0 <= ny < size) or image[ny][nx] is CLEAR:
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


def small_book():
    """The book at 16 x 16: the same parts and colours, each line one pixel, a title of one."""
    image = blank(16)
    fill(image, 4, 12, 13, 14, WHITE)        # the pages below the cover
    fill(image, 12, 2, 13, 14, WHITE)        # and beside it
    fill(image, 5, 13, 12, 13, SILVER)       # page edges
    fill(image, 12, 3, 12, 13, SILVER)
    fill(image, 2, 1, 11, 12, MAROON)        # the cover
    fill(image, 2, 1, 3, 12, RED)            # the spine, lighter
    fill(image, 6, 3, 10, 6, YELLOW)         # the label
    fill(image, 7, 4, 9, 4, BLACK)           # its title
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
           '#include "platform/resource/icon.h"', "", "namespace lx {", "namespace {", ""]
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


def bitmap_bytes(image):
    """A square 4-bit image with its AND mask; rows are stored bottom-up, each padded to 4
    bytes."""
    size = len(image)
    colour_rows = b""
    mask_rows = b""
    for y in reversed(range(size)):
        row = image[y]
        nibbles = [(BLACK if p is CLEAR else p) for p in row]
        colour_rows += bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, size, 2))
        colour_rows += bytes(-(size // 2) % 4)
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (1 if row[x] is CLEAR else 0)
        mask_rows += struct.pack(">I", bits << (32 - size))
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(colour_rows) + len(mask_rows), 0, 0, 16, 0)
    return header + palette + colour_rows + mask_rows


def ico_bytes(*images):
    """An icon file of the images (at most 32 x 32 each), in the order given."""
    bitmaps = [bitmap_bytes(image) for image in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for image, data in zip(images, bitmaps):
        out += struct.pack("<BBBBHHII", len(image), len(image), 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b"".join(bitmaps)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--standard":
        with open(sys.argv[2], "w") as out:
            out.write(standard_source())
        return
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, images in (("book.ico", (book(), small_book())), ("arrow.ico", (arrow(),))):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(ico_bytes(*images))


if __name__ == "__main__":
    main()
