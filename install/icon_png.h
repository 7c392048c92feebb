// Icons for the desktop: the first image of a Windows icon file (.ico) as a PNG, so that the
// desktop's menus show the program's own icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lexaro_install {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Decodes the largest image of an icon file: bitmaps of 1, 4, 8, 24 or 32 bits a pixel with
// their transparency mask. False with a reason for anything else or a damaged file.
bool DecodeIco(const std::vector<std::uint8_t>& file, Image& image, std::string& error);

// An RGBA PNG of the image (zlib stored blocks: icons are small, and no library is needed).
std::vector<std::uint8_t> EncodePng(const Image& image);

// The CRC-32 of PNG chunks, exposed for the tests.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace lexaro_install
