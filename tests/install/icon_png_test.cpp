// The desktop icon's converter: the icon's images (decoded as the program decodes them) to PNG
// at each desktop size, and to SVG.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "install/icon_png.h"

namespace {

using lexaro_install::EncodePng;
using lexaro_install::EncodeSvg;
using lexaro_install::IconAtSize;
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
    const std::vector<std::uint8_t> bytes = ico.Bytes();
    ASSERT_TRUE(lx::DecodeIconFile(bytes.data(), bytes.size(), image));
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

// Reads back the PNG our encoder writes (one IDAT chunk, rows unfiltered), checking every CRC.
bool ReadPng(const std::vector<std::uint8_t>& png, Image& image) {
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) |
               png[at + 3];
    };
    std::vector<std::uint8_t> z;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t len = be32(at);
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        if (crc32(0, &png[at + 4], len + 4) != be32(at + 8 + len)) {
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
    const std::size_t stride = image.width * 4 + 1;
    std::vector<std::uint8_t> raw(stride * image.height);
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, z.data(), z.size()) != Z_OK || size != raw.size()) {
        return false;
    }
    image.rgba.clear();
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
        if (raw[y * stride] != 0) {
            return false;
        }
        image.rgba.insert(image.rgba.end(), raw.begin() + y * stride + 1,
                          raw.begin() + (y + 1) * stride);
    }
    return true;
}

TEST(PngEncode, RoundTripsSmallAndLargeImages) {
    struct Case {
        int width, height;
    };
    // 32 x 32 is the program's icon; 256 x 256 the largest size installed.
    for (const Case c : {Case{1, 1}, Case{32, 32}, Case{256, 256}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Image image;
        image.width = c.width;
        image.height = c.height;
        for (int i = 0; i < c.width * c.height * 4; ++i) {
            image.rgba.push_back(static_cast<std::uint8_t>(i * 7));
        }
        const std::vector<std::uint8_t> png = EncodePng(image);
        ASSERT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        Image back;
        ASSERT_TRUE(ReadPng(png, back));
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        EXPECT_EQ(back.rgba, image.rgba);
    }
}

// A square image whose every pixel differs from the others: pixel i is (i, side, 255 - i),
// opaque except pixel 0.
Image Numbered(int side) {
    Image image;
    image.width = image.height = side;
    for (int i = 0; i < side * side; ++i) {
        image.rgba.insert(
            image.rgba.end(),
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(side),
             static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i == 0 ? 0 : 255)});
    }
    return image;
}

TEST(IconAtSize, EachSizeComesFromTheImageThatAWholeFactorEnlargesBest) {
    struct Case {
        const char* what;
        int side;
        int source;  // the side of the image used
        int factor;
        int margin;  // transparent pixels on each side
    };
    // The program's icon holds a 32 x 32 and a 16 x 16 image.
    const Case cases[] = {
        {"16: the small image as it is", 16, 16, 1, 0},
        {"24: the small image, centred", 24, 16, 1, 4},
        {"32: the large image as it is", 32, 32, 1, 0},
        {"48: the small image three times over fills it, where the large would not", 48, 16, 3, 0},
        {"64: the large image doubled", 64, 32, 2, 0},
        {"256: the large image eight times over", 256, 32, 8, 0},
        {"40: the large image, centred, as no factor fits better", 40, 32, 1, 4},
    };
    const std::vector<Image> sources = {Numbered(32), Numbered(16)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image icon = IconAtSize(sources, c.side);
        ASSERT_EQ(icon.width, c.side);
        ASSERT_EQ(icon.height, c.side);
        const Image& source = c.source == 32 ? sources[0] : sources[1];
        for (int y = 0; y < c.side; ++y) {
            for (int x = 0; x < c.side; ++x) {
                const std::uint8_t* got = &icon.rgba[(y * c.side + x) * 4];
                const int sx = (x - c.margin) / c.factor, sy = (y - c.margin) / c.factor;
                const bool inside =
                    x >= c.margin && y >= c.margin && sx < c.source && sy < c.source;
                const std::vector<std::uint8_t> want =
                    inside ? std::vector<std::uint8_t>(&source.rgba[(sy * c.source + sx) * 4],
                                                       &source.rgba[(sy * c.source + sx) * 4] + 4)
                           : std::vector<std::uint8_t>{0, 0, 0, 0};
                ASSERT_EQ(std::vector<std::uint8_t>(got, got + 4), want) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(IconAtSize(sources, 8).width, 0) << "nothing fits in 8 x 8";
    EXPECT_EQ(IconAtSize({}, 32).width, 0) << "no images";
}

TEST(IcoDecode, GivesTheImageOfTheSideAskedForOrNone) {
    std::vector<std::uint8_t> bytes = IcoFixture{}.Bytes();
    EXPECT_EQ(lx::IconFileSides(bytes.data(), bytes.size()), std::vector<int>{})
        << "a 4 x 2 image is not square";
    IcoFixture square;
    square.height = 4;
    square.pixels.insert(square.pixels.end(), square.pixels.begin(), square.pixels.end());
    square.transparent.insert(square.transparent.end(), square.transparent.begin(),
                              square.transparent.end());
    bytes = square.Bytes();
    EXPECT_EQ(lx::IconFileSides(bytes.data(), bytes.size()), std::vector<int>{4});
    Image image;
    EXPECT_TRUE(lx::DecodeIconFileImage(bytes.data(), bytes.size(), 4, image));
    EXPECT_EQ(image.width, 4);
    EXPECT_FALSE(lx::DecodeIconFileImage(bytes.data(), bytes.size(), 16, image))
        << "there is no 16 x 16 image";
    bytes.resize(10);
    EXPECT_EQ(lx::IconFileSides(bytes.data(), bytes.size()), std::vector<int>{})
        << "a directory cut short";
}

// The SVG read back: every rectangle painted into a transparent image of the SVG's size.
Image PaintSvg(const std::string& svg) {
    Image image;
    std::smatch m;
    if (!std::regex_search(svg, m, std::regex(R"re(<svg [^>]*width="(\d+)" height="(\d+)")re"))) {
        return image;
    }
    image.width = std::stoi(m[1]);
    image.height = std::stoi(m[2]);
    image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    const std::regex rect(
        R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="#([0-9a-f]{6})"/>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
         ++it) {
        const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), run = std::stoi((*it)[3]);
        const unsigned long colour = std::stoul((*it)[4], nullptr, 16);
        for (int i = 0; i < run; ++i) {
            std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * image.width + x + i) * 4];
            px[0] = colour >> 16, px[1] = (colour >> 8) & 0xFF, px[2] = colour & 0xFF, px[3] = 255;
        }
    }
    return image;
}

TEST(SvgEncode, PaintsBackToTheSamePixelsWithOneRectanglePerRun) {
    // Runs of like pixels, transparent ones, and a row of one colour throughout.
    Image image = Numbered(4);
    for (int x = 0; x < 3; ++x) {
        std::copy_n(&image.rgba[4 * 4], 4, &image.rgba[(4 + x) * 4]);  // row 1: a run of 3
    }
    for (int x = 0; x < 4; ++x) {
        std::copy_n(&image.rgba[12 * 4], 4, &image.rgba[(12 + x) * 4]);  // row 3: one run
    }
    image.rgba[9 * 4 + 3] = 0;  // transparent in row 2
    const std::string svg = EncodeSvg(image);
    Image back = PaintSvg(svg);
    // Transparent pixels come back as (0, 0, 0, 0) whatever their colour.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        if (image.rgba[i + 3] == 0) {
            std::fill_n(&image.rgba[i], 4, 0);
        }
    }
    EXPECT_EQ(back.width, 4);
    EXPECT_EQ(back.rgba, image.rgba) << svg;
    // Row 0: pixel 0 is transparent, then 3 pixels; row 1: a run of 3 and one; row 2: one,
    // a transparent one, two; row 3: one run.
    std::size_t rects = 0;
    for (std::size_t at = svg.find("<rect"); at != std::string::npos;
         at = svg.find("<rect", at + 1)) {
        ++rects;
    }
    EXPECT_EQ(rects, 3u + 2 + 3 + 1) << svg;
    EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
}

}  // namespace
