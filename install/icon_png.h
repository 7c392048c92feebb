// Icons for the desktop: the images of the program's icon file (.ico) as PNGs at each size that
// desktops ask for, enlarged by whole factors so that they stay sharp, and as an SVG drawn from
// the same pixels, so that the desktop's menus and software centres show the program's own icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resource/icon.h"

namespace lexaro_install {

// Pixels as the program's own icon decoder gives them (platform/resource/icon.h): rows top to
// bottom, 4 bytes a pixel, red, green, blue, alpha.
using Image = lx::IconImage;

// The icon at side x side pixels: of the images given, the one that the largest whole factor
// enlarges to fit (an exact fit first), each pixel becoming a square, centred on a transparent
// square where it falls short. An empty image when none fits.
Image IconAtSize(const std::vector<Image>& sources, int side);

// The image as an SVG of its own size: one rectangle for each run of like pixels in a row,
// drawn with crisp edges, so that it scales as the pixels do. Transparent pixels are left out.
std::string EncodeSvg(const Image& image);

// An RGBA PNG of the image, compressed with zlib (the same bytes for the same image).
std::vector<std::uint8_t> EncodePng(const Image& image);

}  // namespace lexaro_install
