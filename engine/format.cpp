// The one decoder of the file format's header and code tree, and the header's encoder.
#include "engine/format.h"

#include <cstring>

const char kDictionarySignature[kSignatureSize] = {
    'L', 'e', 'x', 'a', 'r', 'o', ' ', '1', '.', '0', 0x0A, 'D', 'i', 'c', 't', 'i',  'o', 'n', 'a',
    'r', 'y', ' ', 'd', 'a', 't', 'a', ' ', 'f', 'i', 'l',  'e', ' ', 'v', '1', 0x09, 'V', 'e', 'l',
    'm', 'o', 'r', 'a', ' ', 'S', 'i', 's', 't', 'e', 'm',  'a', 'k', ' ', 'L', 'a',  'b', 0x1A};

std::uint16_t ReadLittleEndian16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::int32_t ReadLittleEndian32(const unsigned char* p) {
    const std::uint32_t v =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

void WriteLittleEndian16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void WriteLittleEndian32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    }
}

void EncodeHeader(const HeaderFields& fields, unsigned char* bytes) {
    std::memcpy(bytes, kDictionarySignature, kSignatureSize);
    WriteLittleEndian16(bytes + kCodedOffset, fields.coded);
    WriteLittleEndian16(bytes + kCollationOffset, fields.collation);
    WriteLittleEndian32(bytes + kCountOffset, static_cast<std::uint32_t>(fields.count));
}

FormatFault DecodeHeader(const unsigned char* bytes, std::size_t size, HeaderFields& out) {
    if (size < static_cast<std::size_t>(kHeaderSize)) {
        return FormatFault::TooShort;
    }
    if (std::memcmp(bytes, kDictionarySignature, kSignatureSize) != 0) {
        return FormatFault::Signature;
    }
    out.coded = ReadLittleEndian16(bytes + kCodedOffset);
    out.collation = ReadLittleEndian16(bytes + kCollationOffset);
    out.count = ReadLittleEndian32(bytes + kCountOffset);
    return out.count > 0 ? FormatFault::None : FormatFault::NoEntries;
}

namespace {

struct TreeDecoder {
    NextBitFn nextBit;
    void* context;
    std::vector<FlatTreeNode>& nodes;
    int depth = 0;

    // One node and its subtrees; the node limit bounds the recursion too.
    FormatFault Node(int level) {
        if (static_cast<int>(nodes.size()) >= kMaxTreeNodes) {
            return FormatFault::TreeTooLarge;
        }
        const std::size_t at = nodes.size();
        nodes.emplace_back();
        depth = level > depth ? level : depth;
        const int bit = nextBit(context);
        if (bit < 0) {
            return FormatFault::TreeCut;
        }
        if (bit == 1) {
            return Inner(at, level);
        }
        int symbol = 0;
        for (int i = 0; i < 8; ++i) {
            const int b = nextBit(context);
            if (b < 0) {
                return FormatFault::TreeCut;
            }
            symbol = (symbol << 1) | b;
        }
        nodes[at].symbol = static_cast<unsigned char>(symbol);
        return FormatFault::None;
    }

    FormatFault Inner(std::size_t at, int level) {
        const int child0 = static_cast<int>(nodes.size());
        if (FormatFault f = Node(level + 1); f != FormatFault::None) {
            return f;
        }
        const int child1 = static_cast<int>(nodes.size());
        if (FormatFault f = Node(level + 1); f != FormatFault::None) {
            return f;
        }
        nodes[at].child0 = child0;
        nodes[at].child1 = child1;
        return FormatFault::None;
    }
};

}  // namespace

FormatFault DecodeCodeTree(NextBitFn nextBit, void* context, std::vector<FlatTreeNode>& nodes,
                           int& depth) {
    nodes.clear();
    TreeDecoder decoder{nextBit, context, nodes};
    const FormatFault fault = decoder.Node(0);
    depth = decoder.depth;
    if (fault != FormatFault::None) {
        nodes.clear();
    }
    return fault;
}
