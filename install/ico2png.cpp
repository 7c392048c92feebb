// ico2png ICON.ico OUT.png: the build's converter of the program icon for the desktop entry.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "install/icon_png.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ico2png ICON.ico OUT.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ico2png: %s: cannot open\n", argv[1]);
        return 1;
    }
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    lexaro_install::Image image;
    std::string error;
    if (!lexaro_install::DecodeIco(file, image, error)) {
        std::fprintf(stderr, "ico2png: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> png = lexaro_install::EncodePng(image);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "ico2png: %s: write failed\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
