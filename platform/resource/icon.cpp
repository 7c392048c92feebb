// The .ico decoder. Every field comes from a file and is checked before use.
//
// Layout read here (little-endian):
//   OFFSET SIZE MEANING
//   0      2    reserved, 0
//   2      2    type, 1 for an icon
//   4      2    image count
//   6      16n  directory entries: width, height, colours, reserved (1 byte each), planes,
//               bits per pixel (2 each), image size, image offset (4 each)
//   image: a 40-byte bitmap header whose height counts the colour bitmap and the mask, the
//          palette (4 bytes an entry: blue, green, red, 0), the colour rows, then the mask
//          rows (1 bit a pixel, set = transparent); rows bottom-up, each padded to 4 bytes.
#include "platform/resource/icon.h"

#include <utility>

namespace lx {
namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kBitmapHeaderSize = 40;
constexpr int kMaxSide = 256;

std::uint32_t Read16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}
std::uint32_t Read32(const unsigned char* p) {
    return Read16(p) | (Read16(p + 2) << 16);
}

struct BitmapLayout {
    int width;
    int height;
    int bitCount;
    std::size_t paletteCount;
    std::size_t colorStride;
    std::size_t maskStride;
    const unsigned char* palette;
    const unsigned char* colorRows;
    const unsigned char* maskRows;
};

// The number of entries in the icon directory; false when it is damaged or empty.
bool ReadDirectory(const unsigned char* data, std::size_t size, std::size_t& count) {
    if (size < kDirectorySize || Read16(data) != 0 || Read16(data + 2) != 1) {
        return false;
    }
    count = Read16(data + 4);
    return count != 0 && size >= kDirectorySize + count * kEntrySize;
}

// An entry's width or height: 0 stands for 256.
int SideOf(unsigned char b) {
    return b == 0 ? kMaxSide : b;
}

// Picks the entry of the side x side image (side 0: the 32 x 32 one when there is one, else the
// first); returns its offset and size.
bool FindImage(const unsigned char* data, std::size_t size, int side, std::size_t& offset,
               std::size_t& length) {
    std::size_t count = 0;
    if (!ReadDirectory(data, size, count)) {
        return false;
    }
    const int wanted = side == 0 ? 32 : side;
    std::size_t chosen = count;
    for (std::size_t i = 0; i < count && chosen == count; ++i) {
        const unsigned char* entry = data + kDirectorySize + i * kEntrySize;
        if (SideOf(entry[0]) == wanted && SideOf(entry[1]) == wanted) {
            chosen = i;
        }
    }
    if (chosen == count) {
        if (side != 0) {
            return false;
        }
        chosen = 0;
    }
    const unsigned char* entry = data + kDirectorySize + chosen * kEntrySize;
    length = Read32(entry + 8);
    offset = Read32(entry + 12);
    // The image must lie wholly inside the file.
    return offset <= size && length <= size - offset;
}

bool ReadLayout(const unsigned char* image, std::size_t length, BitmapLayout& layout) {
    if (length < kBitmapHeaderSize) {
        return false;
    }
    const std::size_t headerSize = Read32(image);
    const auto width = static_cast<std::int32_t>(Read32(image + 4));
    const auto doubleHeight = static_cast<std::int32_t>(Read32(image + 8));
    const std::uint32_t planes = Read16(image + 12);
    layout.bitCount = static_cast<int>(Read16(image + 14));
    const std::uint32_t compression = Read32(image + 16);
    const std::uint32_t colorsUsed = Read32(image + 32);
    if (headerSize < kBitmapHeaderSize || headerSize > length || planes != 1 || compression != 0 ||
        width < 1 || width > kMaxSide || doubleHeight < 2 || doubleHeight > 2 * kMaxSide ||
        doubleHeight % 2 != 0) {
        return false;
    }
    const int bits = layout.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return false;
    }
    layout.width = width;
    layout.height = doubleHeight / 2;
    const std::size_t fullPalette = bits <= 8 ? (std::size_t{1} << bits) : 0;
    if (colorsUsed > fullPalette && bits <= 8) {
        return false;
    }
    layout.paletteCount = bits <= 8 ? (colorsUsed != 0 ? colorsUsed : fullPalette) : 0;
    layout.colorStride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    layout.maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    const std::size_t rows = static_cast<std::size_t>(layout.height);
    const std::size_t needed =
        headerSize + layout.paletteCount * 4 + (layout.colorStride + layout.maskStride) * rows;
    // Sizes are bounded by kMaxSide, so `needed` cannot overflow.
    if (needed > length) {
        return false;
    }
    layout.palette = image + headerSize;
    layout.colorRows = layout.palette + layout.paletteCount * 4;
    layout.maskRows = layout.colorRows + layout.colorStride * rows;
    return true;
}

// The colour of pixel x in a colour row, as blue-green-red bytes; false for a palette index
// beyond the palette.
bool PixelColor(const BitmapLayout& layout, const unsigned char* row, int x, unsigned char bgr[3]) {
    if (layout.bitCount >= 24) {
        const unsigned char* p = row + static_cast<std::size_t>(x) * (layout.bitCount / 8);
        bgr[0] = p[0], bgr[1] = p[1], bgr[2] = p[2];
        return true;
    }
    const int bits = layout.bitCount;
    const std::size_t bitOffset = static_cast<std::size_t>(x) * bits;
    const unsigned byte = row[bitOffset / 8];
    const unsigned shift = 8 - bits - static_cast<unsigned>(bitOffset % 8);
    const std::size_t index = (byte >> shift) & ((1u << bits) - 1);
    if (index >= layout.paletteCount) {
        return false;
    }
    const unsigned char* entry = layout.palette + index * 4;
    bgr[0] = entry[0], bgr[1] = entry[1], bgr[2] = entry[2];
    return true;
}

}  // namespace

std::vector<int> IconFileSides(const unsigned char* data, std::size_t size) {
    std::vector<int> sides;
    std::size_t count = 0;
    if (data == nullptr || !ReadDirectory(data, size, count)) {
        return sides;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* entry = data + kDirectorySize + i * kEntrySize;
        if (SideOf(entry[0]) == SideOf(entry[1])) {
            sides.push_back(SideOf(entry[0]));
        }
    }
    return sides;
}

bool DecodeIconFile(const unsigned char* data, std::size_t size, IconImage& image) {
    return DecodeIconFileImage(data, size, 0, image);
}

bool DecodeIconFileImage(const unsigned char* data, std::size_t size, int side, IconImage& image) {
    std::size_t offset = 0;
    std::size_t length = 0;
    BitmapLayout layout{};
    if (data == nullptr || !FindImage(data, size, side, offset, length) ||
        !ReadLayout(data + offset, length, layout)) {
        return false;
    }
    IconImage result;
    result.width = layout.width;
    result.height = layout.height;
    result.rgba.resize(static_cast<std::size_t>(layout.width) * layout.height * 4);
    for (int y = 0; y < layout.height; ++y) {
        const std::size_t fileRow = static_cast<std::size_t>(layout.height - 1 - y);
        const unsigned char* colorRow = layout.colorRows + fileRow * layout.colorStride;
        const unsigned char* maskRow = layout.maskRows + fileRow * layout.maskStride;
        for (int x = 0; x < layout.width; ++x) {
            unsigned char bgr[3];
            if (!PixelColor(layout, colorRow, x, bgr)) {
                return false;
            }
            const bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            std::uint8_t* out = &result.rgba[(static_cast<std::size_t>(y) * layout.width + x) * 4];
            out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0];
            out[3] = transparent ? 0 : 255;
            if (layout.bitCount == 32 && !transparent) {
                out[3] = colorRow[static_cast<std::size_t>(x) * 4 + 3];
            }
        }
    }
    image = std::move(result);
    return true;
}

bool DecodeIcon(const res::Icon& icon, IconImage& image) {
    return DecodeIconFile(icon.data, icon.size, image);
}

}  // namespace lx
