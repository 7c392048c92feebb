// Coded text: the bit reader, the code tree and symbol decoding, straight from the current
// stream.
//
// The tree is stored in pre-order: an inner node is the bit 1 followed by its child0 and
// child1 subtrees, a leaf is the bit 0 followed by its 8-bit symbol; most significant bit first.
#include <new>

#include "engine/engine.h"

// ---------------------------------------------------------------------------------------------
// AppState: the program's one bit reader.
// ---------------------------------------------------------------------------------------------
namespace {
BitReader bitReader = {0, 0, FALSE};  // the program's one bit reader, over the current stream
int nTreeNodes = 0;                   // nodes of the tree being read; more than 511 is refused
}  // namespace

namespace {

// Reads one node and its subtrees; nullptr on the end of the file, no memory or a tree too big.
CodeTreeNode* ReadTreeNode() {
    if (++nTreeNodes > kMaxTreeNodes) {
        return nullptr;
    }
    auto* node = new (std::nothrow) CodeTreeNode{nullptr, nullptr, 0};
    if (node == nullptr) {
        return nullptr;
    }
    const int bit = ReadBit();
    if (bit < 0) {
        delete node;
        return nullptr;
    }
    if (bit == 1) {
        node->child0 = ReadTreeNode();
        node->child1 = node->child0 != nullptr ? ReadTreeNode() : nullptr;
        if (node->child1 == nullptr) {
            FreeCodeTree(node);
            return nullptr;
        }
        return node;
    }
    int symbol = 0;
    for (int i = 0; i < 8; ++i) {
        const int b = ReadBit();
        if (b < 0) {
            delete node;
            return nullptr;
        }
        symbol = (symbol << 1) | b;
    }
    node->symbol = static_cast<std::uint8_t>(symbol);
    return node;
}

}  // namespace

void ResetBitReader() {
    bitReader = {0, 0, FALSE};
}

int ReadBit() {
    BitReader& r = bitReader;
    if (r.bEof) {
        return -1;
    }
    if (r.nBitsLeft != 0) {
        --r.nBitsLeft;
    } else {
        const int c = StreamGetByte(lpCurrentStream);
        if (c < 0) {
            r.bEof = TRUE;
            return -1;
        }
        r.nByte = static_cast<std::uint8_t>(c);
        r.nBitsLeft = 7;
    }
    const int bit = (r.nByte >> 7) & 1;
    r.nByte = static_cast<std::uint8_t>(r.nByte << 1);
    return bit;
}

CodeTreeNode* ReadCodeTree() {
    ResetBitReader();
    nTreeNodes = 0;
    return ReadTreeNode();
}

void FreeCodeTree(CodeTreeNode* root) {
    if (root == nullptr) {
        return;
    }
    FreeCodeTree(root->child0);
    FreeCodeTree(root->child1);
    delete root;
}

int DecodeNextSymbol() {
    const CodeTreeNode* node = lpCurrentTree;
    if (node == nullptr) {
        return -1;
    }
    while (node->child0 != nullptr) {
        const int bit = ReadBit();
        if (bit < 0) {
            return -1;
        }
        node = bit != 0 ? node->child1 : node->child0;
    }
    return node->symbol;
}

unsigned char DecodeSymbol() {
    const int symbol = DecodeNextSymbol();
    return symbol < 0 ? 0x0A : static_cast<unsigned char>(symbol);
}

void ReadCodedLine(char* buf) {
    ResetBitReader();
    int n = 0;
    while (n < kCodedLineSymbols) {
        const int symbol = DecodeNextSymbol();
        if (symbol < 0) {
            break;
        }
        buf[n++] = static_cast<char>(symbol);
        if (symbol == 0x0A) {
            break;
        }
    }
    buf[n] = '\0';
}
