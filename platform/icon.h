// Icons: the images behind the resource names that drawing lists carry, and the HICON
// handles that LoadIcon gives out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/resource_data.h"
#include "platform/winapi.h"

namespace lx {

// An icon as pixels: rows top-down, four bytes per pixel in the order red, green, blue,
// alpha; a pixel that the icon's mask leaves out has alpha 0.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes an .ico file's first image (its 32 x 32 one when it has several). Uncompressed
// bitmaps of 1, 4, 8, 24 and 32 bits per pixel; false for anything else or a damaged file.
bool DecodeIcon(const res::Icon& icon, IconImage& image);
bool DecodeIconFile(const unsigned char* data, std::size_t size, IconImage& image);

// The icon resource named `name` in any registered instance (backends render drawing lists,
// whose icon commands carry only the name); null when none has it.
const res::Icon* FindIconInAnyInstance(const char* name);

// What an HICON from LoadIcon stands for: the resource name (a standard icon is "#<id>") and
// the resource, which is null for a standard icon. Both are empty / null for a bad handle.
std::string IconName(HICON hIcon);
const res::Icon* IconResource(HICON hIcon);

// Forgets every icon handle (with ResetInstances).
void ResetIconHandles();

}  // namespace lx
