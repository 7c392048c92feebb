// The desktop's icons from the program's icon, which platform/resource/icon.cpp decodes as the
// program does: enlarged by whole factors, as PNG and as SVG.
#include "install/icon_png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace lexaro_install {
namespace {

void Put32Be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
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
