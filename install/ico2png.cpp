// ico2png ICON.ico SIZE OUT.png: the program icon at SIZE x SIZE pixels for the desktop, from
// whichever of the icon's images a whole factor enlarges best (see IconAtSize).
// ico2png ICON.ico svg OUT.svg: its largest image as a scalable icon.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "install/icon_png.h"

namespace {

bool Write(const char* path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "ico2png: %s: write failed\n", path);
        std::remove(path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string size = argc == 4 ? argv[2] : "";
    const bool bSvg = size == "svg";
    const int side = bSvg ? 0 : std::atoi(size.c_str());
    if (argc != 4 || (!bSvg && (side < 1 || side > 1024 || std::to_string(side) != size))) {
        std::fprintf(stderr, "usage: ico2png ICON.ico SIZE|svg OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ico2png: %s: cannot open\n", argv[1]);
        return 1;
    }
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    const unsigned char* data = file.data();
    std::vector<int> sides = lx::IconFileSides(data, file.size());
    if (sides.empty()) {
        std::fprintf(stderr, "ico2png: %s: not an icon file, or its directory is damaged\n",
                     argv[1]);
        return 1;
    }
    if (bSvg) {  // the most detailed image only
        sides = {*std::max_element(sides.begin(), sides.end())};
    }
    std::vector<lexaro_install::Image> images;
    for (int imageSide : sides) {
        lexaro_install::Image image;
        if (!lx::DecodeIconFileImage(data, file.size(), imageSide, image)) {
            std::fprintf(stderr,
                         "ico2png: %s: its %d x %d image is damaged or of a kind not read\n",
                         argv[1], imageSide, imageSide);
            return 1;
        }
        images.push_back(std::move(image));
    }
    if (bSvg) {
        const std::string svg = lexaro_install::EncodeSvg(images[0]);
        return Write(argv[3], svg.data(), svg.size()) ? 0 : 1;
    }
    const lexaro_install::Image icon = lexaro_install::IconAtSize(images, side);
    if (icon.width == 0) {
        std::fprintf(stderr, "ico2png: %s: no image fits %d x %d\n", argv[1], side, side);
        return 1;
    }
    const std::vector<std::uint8_t> png = lexaro_install::EncodePng(icon);
    return Write(argv[3], png.data(), png.size()) ? 0 : 1;
}
