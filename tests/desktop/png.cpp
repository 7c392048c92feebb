// PNG writing and reading with zlib.
#include "tests/desktop/png.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace lx::desktoptest {
namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutU32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((v >> shift) & 0xFF);
    }
}

std::uint32_t GetU32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    }
    return v;
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    PutU32(out, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

bool WritePng(const std::string& path, const RgbImage& image) {
    std::string raw;
    std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(image.rgb.data()) + y * stride, stride);
    }
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) != Z_OK) {
        return false;
    }
    packed.resize(size);
    std::string header;
    PutU32(header, static_cast<std::uint32_t>(image.width));
    PutU32(header, static_cast<std::uint32_t>(image.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filter, no interlace
    std::string file(reinterpret_cast<const char*>(kSignature), 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out << file;
    return static_cast<bool>(out);
}

bool ReadPng(const std::string& path, RgbImage& image) {
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8 + 25 || std::memcmp(file.data(), kSignature, 8) != 0) {
        return false;
    }
    std::string packed;
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        std::uint32_t length = GetU32(file, at);
        if (length > file.size() - at - 12) {
            return false;
        }
        std::string type = file.substr(at + 4, 4);
        std::string data = file.substr(at + 8, length);
        if (type == "IHDR") {
            if (length != 13 || data.substr(8, 5) != std::string("\x08\x02\x00\x00\x00", 5)) {
                return false;
            }
            image.width = static_cast<int>(GetU32(data, 0));
            image.height = static_cast<int>(GetU32(data, 4));
        } else if (type == "IDAT") {
            packed += data;
        }
        at += 12 + length;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > 4096 || image.height > 4096) {
        return false;
    }
    std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    uLongf size = (stride + 1) * static_cast<std::size_t>(image.height);
    std::string raw(size, '\0');
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
        size != raw.size()) {
        return false;
    }
    image.rgb.clear();
    for (int y = 0; y < image.height; ++y) {
        std::size_t row = static_cast<std::size_t>(y) * (stride + 1);
        if (raw[row] != 0) {
            return false;
        }
        image.rgb.insert(image.rgb.end(), raw.begin() + static_cast<long>(row) + 1,
                         raw.begin() + static_cast<long>(row + 1 + stride));
    }
    return true;
}

}  // namespace lx::desktoptest
