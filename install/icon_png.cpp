// Layout of an icon file (all numbers little-endian):
//   ICONDIR        reserved (2) = 0, type (2) = 1, count (2)
//   ICONDIRENTRY   count times, 16 bytes: width (1, 0 = 256), height (1), colours (1),
//                  reserved (1), planes (2), bits (2), size (4), offset (4)
//   image          at offset: a BITMAPINFOHEADER (40 bytes: size, width, height of XOR and
//                  AND masks together, planes, bits, compression, ...), the palette for up to
//                  8 bits, the XOR bitmap and the 1-bit AND mask, both bottom-up with rows
//                  padded to 4 bytes.
#include "install/icon_png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace lexaro_install {
namespace {

std::uint32_t Read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void Put32Be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

std::size_t RowBytes(std::size_t width, std::size_t bits) {
    return (width * bits + 31) / 32 * 4;
}

struct Entry {
    std::uint32_t nSize;
    std::uint32_t nOffset;
    int nArea;
};

// The number of entries in the icon directory; false when it is damaged or empty.
bool ReadDirectory(const std::vector<std::uint8_t>& file, std::size_t& count, std::string& error) {
    if (file.size() < 6 || Read16(file, 0) != 0 || Read16(file, 2) != 1) {
        error = "not an icon file (no icon directory)";
        return false;
    }
    count = Read16(file, 4);
    if (count == 0 || file.size() < 6 + 16 * count) {
        error = "icon directory is empty or cut short";
        return false;
    }
    return true;
}

// The entry of the image of `side` pixels (0: the largest); false when the directory is damaged
// or has no such image.
bool PickEntry(const std::vector<std::uint8_t>& file, int side, Entry& best, std::string& error) {
    std::size_t count = 0;
    if (!ReadDirectory(file, count, error)) {
        return false;
    }
    best = {0, 0, -1};
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 16 * i;
        const int w = file[at] ? file[at] : 256;
        const int h = file[at + 1] ? file[at + 1] : 256;
        const bool bWanted =
            side == 0 ? w * h > best.nArea : w == side && h == side && best.nArea < 0;
        if (bWanted) {
            best = {Read32(file, at + 8), Read32(file, at + 12), w * h};
        }
    }
    if (best.nArea < 0) {
        error = "icon has no " + std::to_string(side) + " x " + std::to_string(side) + " image";
        return false;
    }
    // The image must lie inside the file; sizes are checked against it before any read.
    if (best.nOffset > file.size() || best.nSize > file.size() - best.nOffset) {
        error = "icon image lies outside the file";
        return false;
    }
    return true;
}

bool DecodeBitmap(const std::vector<std::uint8_t>& file, const Entry& e, Image& image,
                  std::string& error) {
    const std::size_t at = e.nOffset;
    const std::size_t end = at + e.nSize;
    if (e.nSize < 40 || Read32(file, at) < 40) {
        error = "icon image has no bitmap header";
        return false;
    }
    const std::int32_t width = static_cast<std::int32_t>(Read32(file, at + 4));
    const std::int32_t height2 = static_cast<std::int32_t>(Read32(file, at + 8));
    const std::uint32_t bits = Read16(file, at + 14);
    const std::uint32_t compression = Read32(file, at + 16);
    if (width <= 0 || width > 256 || height2 <= 0 || height2 % 2 != 0 || height2 / 2 > 256) {
        error = "icon image has an impossible size";
        return false;
    }
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        error = "icon image is compressed or has " + std::to_string(bits) + " bits a pixel";
        return false;
    }
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height2 / 2);
    std::size_t nColours = bits <= 8 ? Read32(file, at + 32) : 0;
    if (bits <= 8 && (nColours == 0 || nColours > (1u << bits))) {
        nColours = 1u << bits;
    }
    const std::size_t palette = at + Read32(file, at);
    const std::size_t xorAt = palette + 4 * nColours;
    const std::size_t andAt = xorAt + RowBytes(w, bits) * h;
    if (andAt + RowBytes(w, 1) * h > end) {
        error = "icon image is cut short";
        return false;
    }
    image.width = width;
    image.height = static_cast<int>(h);
    image.rgba.assign(w * h * 4, 0);
    for (std::size_t y = 0; y < h; ++y) {
        const std::size_t row = xorAt + RowBytes(w, bits) * (h - 1 - y);  // bottom-up
        const std::size_t mask = andAt + RowBytes(w, 1) * (h - 1 - y);
        for (std::size_t x = 0; x < w; ++x) {
            std::uint8_t* px = &image.rgba[(y * w + x) * 4];
            if (bits <= 8) {
                const std::size_t bit = x * bits;
                const unsigned index =
                    (file[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                const std::size_t c = palette + 4 * (index < nColours ? index : 0);
                px[0] = file[c + 2], px[1] = file[c + 1], px[2] = file[c];
            } else {
                const std::size_t c = row + x * (bits / 8);
                px[0] = file[c + 2], px[1] = file[c + 1], px[2] = file[c];
            }
            const bool bTransparent = (file[mask + x / 8] >> (7 - x % 8)) & 1;
            px[3] = bits == 32 ? file[row + x * 4 + 3] : bTransparent ? 0 : 255;
            if (bits == 32 && bTransparent) {
                px[3] = 0;
            }
        }
    }
    return true;
}

void AddChunk(std::vector<std::uint8_t>& png, const char* type,
              const std::vector<std::uint8_t>& data) {
    Put32Be(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32Be(png, static_cast<std::uint32_t>(
                     ::crc32(0, &png[start], static_cast<uInt>(png.size() - start))));
}

}  // namespace

bool DecodeIco(const std::vector<std::uint8_t>& file, Image& image, std::string& error, int side) {
    Entry entry;
    if (!PickEntry(file, side, entry, error)) {
        return false;
    }
    static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    if (entry.nSize >= 4 && std::equal(kPng, kPng + 4, file.begin() + entry.nOffset)) {
        error = "icon image is a PNG already; only bitmap icons are converted";
        return false;
    }
    return DecodeBitmap(file, entry, image, error);
}

std::vector<int> IcoSides(const std::vector<std::uint8_t>& file) {
    std::vector<int> sides;
    std::size_t count = 0;
    std::string error;
    if (!ReadDirectory(file, count, error)) {
        return sides;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int w = file[6 + 16 * i] ? file[6 + 16 * i] : 256;
        const int h = file[6 + 16 * i + 1] ? file[6 + 16 * i + 1] : 256;
        if (w == h) {
            sides.push_back(w);
        }
    }
    return sides;
}

Image IconAtSize(const std::vector<Image>& sources, int side) {
    const Image* best = nullptr;
    int bestFactor = 0;
    for (const Image& source : sources) {
        const int factor = source.width > 0 ? side / std::max(source.width, source.height) : 0;
        if (factor > 0 && (best == nullptr || source.width * factor > best->width * bestFactor)) {
            best = &source;
            bestFactor = factor;
        }
    }
    Image out;
    if (best == nullptr) {
        return out;
    }
    out.width = out.height = side;
    out.rgba.assign(static_cast<std::size_t>(side) * side * 4, 0);
    const int left = (side - best->width * bestFactor) / 2;
    const int top = (side - best->height * bestFactor) / 2;
    for (int y = 0; y < best->height * bestFactor; ++y) {
        for (int x = 0; x < best->width * bestFactor; ++x) {
            const std::size_t from =
                (static_cast<std::size_t>(y / bestFactor) * best->width + x / bestFactor) * 4;
            const std::size_t to = (static_cast<std::size_t>(top + y) * side + left + x) * 4;
            std::copy_n(best->rgba.begin() + from, 4, out.rgba.begin() + to);
        }
    }
    return out;
}

std::string EncodeSvg(const Image& image) {
    const std::string w = std::to_string(image.width);
    const std::string h = std::to_string(image.height);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n";
    const auto pixel = [&](int x, int y) {
        return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width;) {
            const std::uint8_t* p = pixel(x, y);
            int run = 1;
            while (x + run < image.width && std::equal(p, p + 4, pixel(x + run, y))) {
                ++run;
            }
            if (p[3] != 0) {
                char rect[160];
                std::snprintf(
                    rect, sizeof rect,
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02x%02x%02x\"", x,
                    y, run, p[0], p[1], p[2]);
                svg += rect;
                if (p[3] != 255) {
                    std::snprintf(rect, sizeof rect, " fill-opacity=\"%.3f\"", p[3] / 255.0);
                    svg += rect;
                }
                svg += "/>\n";
            }
            x += run;
        }
    }
    return svg + "</svg>\n";
}

std::vector<std::uint8_t> EncodePng(const Image& image) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    Put32Be(ihdr, static_cast<std::uint32_t>(image.width));
    Put32Be(ihdr, static_cast<std::uint32_t>(image.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    AddChunk(png, "IHDR", ihdr);

    // Each row: filter type 0 and its pixels, then the whole compressed at zlib's best.
    std::vector<std::uint8_t> raw;
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), image.rgba.begin() + y * stride,
                   image.rgba.begin() + (y + 1) * stride);
    }
    uLongf size = ::compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(size);
    ::compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    z.resize(size);
    AddChunk(png, "IDAT", z);
    AddChunk(png, "IEND", {});
    return png;
}

}  // namespace lexaro_install
