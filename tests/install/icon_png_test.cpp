// The desktop icon's converter: icon bitmaps to PNG.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "install/icon_png.h"

namespace {

using lexaro_install::DecodeIco;
using lexaro_install::EncodePng;
using lexaro_install::Image;

void Put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A small icon file with one bitmap image: pixels given as palette indexes (4 bits) top row
// first, and a mask of transparent pixels.
struct IcoFixture {
    int width = 4;
    int height = 2;
    std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};  // 0xRRGGBB
    std::vector<int> pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    std::vector<bool> transparent = {false, false, false, false, true, false, false, true};

    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> bitmap;
        Put32(bitmap, 40);
        Put32(bitmap, width);
        Put32(bitmap, height * 2);
        Put16(bitmap, 1);
        Put16(bitmap, 4);
        for (int i = 0; i < 6; ++i) {
            Put32(bitmap, 0);  // compression, image size, resolutions, colours used, important
        }
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
            bitmap.insert(bitmap.end(),
                          {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c >> 16), 0});
        }
        const int xorRow = (width * 4 + 31) / 32 * 4;
        const int andRow = (width + 31) / 32 * 4;
        for (int y = height - 1; y >= 0; --y) {  // bottom-up
            std::vector<std::uint8_t> row(xorRow, 0);
            for (int x = 0; x < width; ++x) {
                row[x / 2] |= pixels[y * width + x] << (x % 2 ? 0 : 4);
            }
            bitmap.insert(bitmap.end(), row.begin(), row.end());
        }
        for (int y = height - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(andRow, 0);
            for (int x = 0; x < width; ++x) {
                if (transparent[y * width + x]) {
                    row[x / 8] |= 0x80 >> (x % 8);
                }
            }
            bitmap.insert(bitmap.end(), row.begin(), row.end());
        }
        std::vector<std::uint8_t> file;
        Put16(file, 0);
        Put16(file, 1);
        Put16(file, 1);
        file.insert(file.end(),
                    {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), 16, 0});
        Put16(file, 1);
        Put16(file, 4);
        Put32(file, static_cast<std::uint32_t>(bitmap.size()));
        Put32(file, 22);
        file.insert(file.end(), bitmap.begin(), bitmap.end());
        return file;
    }
};

TEST(IcoDecode, PixelsComeOutTopRowFirstWithTheMaskAsAlpha) {
    const IcoFixture ico;
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeIco(ico.Bytes(), image, error)) << error;
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 2);
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t c = ico.palette[ico.pixels[i]];
        const std::uint8_t* px = &image.rgba[i * 4];
        EXPECT_EQ(px[0], (c >> 16) & 0xFF) << "pixel " << i;
        EXPECT_EQ(px[1], (c >> 8) & 0xFF) << "pixel " << i;
        EXPECT_EQ(px[2], c & 0xFF) << "pixel " << i;
        EXPECT_EQ(px[3], ico.transparent[i] ? 0 : 255) << "pixel " << i;
    }
}

TEST(IcoDecode, DamagedFilesAreRefused) {
    struct Case {
        const char* what;
        long cutTo;      // -1: keep the whole file
        std::size_t at;  // byte to change, with value
        int value;       // -1: no change
        std::string reason;
    };
    const Case cases[] = {
        {"empty file", 0, 0, -1, "not an icon file"},
        {"cursor, not icon", -1, 2, 2, "not an icon file"},
        {"no images", -1, 4, 0, "empty or cut short"},
        {"directory cut short", 12, 0, -1, "empty or cut short"},
        {"image beyond the end", -1, 21, 0x7F, "outside the file"},
        {"image cut short", 100, 0, -1, "outside the file"},
        {"eight bits at 4-bit size", -1, 22 + 14, 8, "cut short"},
        {"compressed", -1, 22 + 16, 1, "compressed"},
        {"odd height", -1, 22 + 8, 5, "impossible size"},
        {"zero width", -1, 22 + 4, 0, "impossible size"},
        {"two bits a pixel", -1, 22 + 14, 2, "2 bits a pixel"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = IcoFixture{}.Bytes();
        if (c.cutTo >= 0) {
            bytes.resize(static_cast<std::size_t>(c.cutTo));
        }
        if (c.value >= 0) {
            bytes[c.at] = static_cast<std::uint8_t>(c.value);
        }
        Image image;
        std::string error;
        EXPECT_FALSE(DecodeIco(bytes, image, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

// Reads back the PNG our encoder writes (stored deflate blocks only), checking every CRC.
bool ReadStoredPng(const std::vector<std::uint8_t>& png, Image& image) {
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) |
               png[at + 3];
    };
    std::vector<std::uint8_t> z;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t len = be32(at);
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        if (lexaro_install::Crc32(&png[at + 4], len + 4) != be32(at + 8 + len)) {
            return false;
        }
        if (type == "IHDR") {
            image.width = static_cast<int>(be32(at + 8));
            image.height = static_cast<int>(be32(at + 12));
        } else if (type == "IDAT") {
            z.insert(z.end(), png.begin() + at + 8, png.begin() + at + 8 + len);
        }
        at += 12 + len;
    }
    std::vector<std::uint8_t> raw;
    for (std::size_t p = 2; p + 5 <= z.size();) {
        const bool last = z[p] & 1;
        const std::size_t n = z[p + 1] | (z[p + 2] << 8);
        raw.insert(raw.end(), z.begin() + p + 5, z.begin() + p + 5 + n);
        p += 5 + n;
        if (last) {
            break;
        }
    }
    image.rgba.clear();
    const std::size_t stride = image.width * 4 + 1;
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
        if (raw[y * stride] != 0) {
            return false;
        }
        image.rgba.insert(image.rgba.end(), raw.begin() + y * stride + 1,
                          raw.begin() + (y + 1) * stride);
    }
    return true;
}

TEST(PngEncode, RoundTripsSmallAndMultiBlockImages) {
    struct Case {
        int width, height;
    };
    // 32 x 32 is the program's icon; 200 x 100 needs more than one stored block.
    for (const Case c : {Case{1, 1}, Case{32, 32}, Case{200, 100}}) {
        Image image;
        image.width = c.width;
        image.height = c.height;
        for (int i = 0; i < c.width * c.height * 4; ++i) {
            image.rgba.push_back(static_cast<std::uint8_t>(i * 7));
        }
        const std::vector<std::uint8_t> png = EncodePng(image);
        ASSERT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        Image back;
        ASSERT_TRUE(ReadStoredPng(png, back)) << c.width << "x" << c.height;
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        EXPECT_EQ(back.rgba, image.rgba) << c.width << "x" << c.height;
    }
}

TEST(PngEncode, CrcOfAKnownText) {
    const std::string text = "123456789";
    EXPECT_EQ(
        lexaro_install::Crc32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        0xCBF43926u);
}

}  // namespace
