// Icons: the images behind the resource names that drawing lists carry, and the HICON
// handles that LoadIcon gives out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/resource/resource_data.h"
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
// The image of side x side pixels of an .ico file (side 0: as DecodeIconFile); false when the
// file has none, or it cannot be decoded.
bool DecodeIconFileImage(const unsigned char* data, std::size_t size, int side, IconImage& image);
// The sides of the square images in an .ico file's directory, in its order; empty when the
// directory is damaged.
std::vector<int> IconFileSides(const unsigned char* data, std::size_t size);

// The layer's own standard icons, named "#32512" (application) to "#32516": what LoadIcon
// gives for a null instance, and what message boxes show.
extern const res::Icon kStandardIcons[];
extern const std::size_t kStandardIconCount;

// The icon resource named `name` in any registered instance, or the standard icon of that
// name (backends render drawing lists, whose icon commands carry only the name); null when
// there is none.
const res::Icon* FindIconInAnyInstance(const char* name);

// What an HICON from LoadIcon stands for: the resource name (a standard icon is "#<id>") and
// the resource. They are empty and null for a bad handle.
std::string IconName(HICON hIcon);
const res::Icon* IconResource(HICON hIcon);

// Forgets every icon handle (with ResetInstances).
void ResetIconHandles();

}  // namespace lx
