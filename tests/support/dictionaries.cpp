#include "tests/support/dictionaries.h"

#include <cstdio>
#include <stdexcept>

#include "engine/format.h"

namespace lxtest {
namespace {

void PutLong(std::string& s, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    }
}

}  // namespace

std::string ThreeEntryExample() {
    std::string s(kDictionarySignature, kSignatureSize);
    s += std::string("\0\0\0\0\3\0\0\0", 8);
    s += std::string("\x4C\0\0\0\x58\0\0\0\x68\0\0\0", 12);
    s += std::string("aita\nfather\0", 12);
    s += std::string("etxe\nhouse,home\0", 16);
    s += std::string("ur\nwater\0", 9);
    return s;
}

std::string ExampleTreeBytes() {
    return std::string("\x82\xA6\x13\x10", 4);
}

std::string ExampleEntryBytes() {
    return std::string("\xB7\x00", 2);
}

std::string MakeDictionary(std::vector<lxdict::Entry> entries, bool coded, bool digraph,
                           bool sort) {
    if (sort) {
        lxdict::SortEntries(entries, digraph);
    }
    std::string out;
    std::string error;
    if (!lxdict::EncodeDictionary(entries, coded, digraph, out, error)) {
        throw std::runtime_error(error);
    }
    return out;
}

std::string NumberedHeadword(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "hitz%04d", n);
    return buf;
}

std::vector<lxdict::Entry> NumberedEntries(int count) {
    std::vector<lxdict::Entry> entries;
    for (int n = 0; n < count; ++n) {
        char t[16];
        char u[16];
        std::snprintf(t, sizeof t, "t%04d", n);
        std::snprintf(u, sizeof u, "u%04d", n);
        entries.push_back({NumberedHeadword(n), {t, u}});
    }
    return entries;
}

void DictionaryBytes::SetLong(std::size_t at, std::int32_t value) {
    if (at + 4 > bytes_.size()) {
        throw std::out_of_range("SetLong past the end");
    }
    PutLong(bytes_, at, value);
}

std::int32_t DictionaryBytes::Long(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes_.at(at + static_cast<std::size_t>(i)));
    }
    return static_cast<std::int32_t>(v);
}

}  // namespace lxtest
