#include "tests/support/dictionaries.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/format.h"

namespace lxtest {
namespace {

void PutLong(std::string& s, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    }
}

bool AppendToString(void* context, const char* data, std::size_t size, std::string&) {
    static_cast<std::string*>(context)->append(data, size);
    return true;
}

}  // namespace

void SortEntries(std::vector<lxdict::Entry>& entries, bool digraph) {
    auto compare = digraph ? CompareDigraph : CompareSimple;
    std::stable_sort(entries.begin(), entries.end(),
                     [compare](const lxdict::Entry& a, const lxdict::Entry& b) {
                         return compare(a.headword.c_str(), b.headword.c_str()) < 0;
                     });
}

bool EncodeDictionary(const std::vector<lxdict::Entry>& sorted, bool coded, bool digraph,
                      std::string& out, std::string& error) {
    lxdict::PackedEntries packed;
    for (const lxdict::Entry& e : sorted) {
        packed.Add(e);
    }
    out.clear();
    return lxdict::WriteDictionary(packed, coded, digraph, AppendToString, &out, error);
}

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
        SortEntries(entries, digraph);
    }
    std::string out;
    std::string error;
    if (!EncodeDictionary(entries, coded, digraph, out, error)) {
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

std::string DictdNumber(std::uint64_t v) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    do {
        s.insert(s.begin(), kDigits[v % 64]);
        v /= 64;
    } while (v != 0);
    return s;
}

}  // namespace lxtest
