// Minimal PNG files for the pixel tests: 8-bit RGB written with filter 0, and read back only
// in that form (the reference images are ours).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lx::desktoptest {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top-down, three bytes per pixel
};

bool WritePng(const std::string& path, const RgbImage& image);
// False for a missing file or anything but what WritePng makes.
bool ReadPng(const std::string& path, RgbImage& image);

}  // namespace lx::desktoptest
