// Coded text: the bit reader, the code tree and symbol decoding, straight from the current
// stream. The tree's layout is in engine/format.h.
#include <new>
#include <vector>

#include "engine/engine.h"
#include "engine/internal.h"

// ---------------------------------------------------------------------------------------------
// AppState: the program's one bit reader, and a decoding table for the tree in use.
// ---------------------------------------------------------------------------------------------
namespace {
// Where eight bits lead from the root: a leaf, or the inner node reached after all eight.
struct CodeStep {
    const CodeTreeNode* lpNode;
    std::uint8_t nBits;   // bits the step takes (1 to 8)
    std::uint8_t symbol;  // the leaf's symbol, kept here so that a leaf needs no look at its node
    BOOL bLeaf;
};
struct CodeTable {
    const CodeTreeNode* lpRoot;  // the tree the steps were made for; null for none
    CodeStep aSteps[256];        // by the next eight bits, the first one highest
};
BitReader bitReader = {0, 0, FALSE};  // the program's one bit reader, over the current stream
// For the current tree once the stream reads the file in place (after many look-ups): a symbol
// then costs a step or two instead of one per bit.
CodeTable codeTable = {nullptr, {}};
}  // namespace

namespace {

int NextTreeBit(void*) {
    return ReadBit();
}

// Builds the program's tree from the decoded nodes, all in one block whose first node is the
// root (node 0), so that a first look-up makes one allocation; nullptr when memory runs out.
CodeTreeNode* BuildTree(const std::vector<FlatTreeNode>& nodes) {
    auto* aNodes = new (std::nothrow) CodeTreeNode[nodes.size()];
    if (aNodes == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FlatTreeNode& flat = nodes[i];
        const bool bLeaf = flat.child0 < 0;
        aNodes[i] = {bLeaf ? nullptr : &aNodes[static_cast<std::size_t>(flat.child0)],
                     bLeaf ? nullptr : &aNodes[static_cast<std::size_t>(flat.child1)], flat.symbol};
    }
    return aNodes;
}

// A tree's table starts empty: each step is made the first time its eight bits come, so that a
// tree used for a few symbols (a dictionary opened for one look-up) costs only those.
void BeginCodeTable(const CodeTreeNode* root) {
    for (CodeStep& step : codeTable.aSteps) {
        step.nBits = 0;  // not made yet: a step takes at least one bit
    }
    codeTable.lpRoot = root;
}

const CodeStep& CodeStepFor(unsigned nBits) {
    CodeStep& step = codeTable.aSteps[nBits];
    if (step.nBits != 0) {
        return step;
    }
    const CodeTreeNode* node = codeTable.lpRoot;
    std::uint8_t nTaken = 0;
    while (node->child0 != nullptr && nTaken < 8) {
        node = ((nBits >> (7 - nTaken)) & 1U) != 0 ? node->child1 : node->child0;
        ++nTaken;
    }
    step = {node, nTaken, node->symbol, node->child0 == nullptr};
    return step;
}

// The longest code a tree can have (511 nodes at most: 255 bits), in whole bytes: a symbol is
// decoded from the view only where the view shows that many bytes ahead.
constexpr LONG kLongestCodeBytes = 32;

// The bit reader's state over the bytes the layer's view shows from the stream's position on,
// so that symbols are decoded from memory, eight bits a step, and the reader and the stream are
// then left exactly as one bit at a time would leave them.
struct ViewBits {
    const BYTE* lpData;  // the view at the stream's position
    LONG nAvail;         // bytes it shows from there
    LONG nUsed;          // bytes taken
    unsigned nByte;      // as the bit reader's: the current byte, its next bit highest
    unsigned nLeft;      // bits of nByte not yet taken
};

// False where there is nothing to take from the view: no view there, the end met, or a tree
// that is a single leaf (it reads no bits).
bool BeginViewBits(ViewBits& v) {
    const BitReader& r = bitReader;
    if (r.bEof || lpCurrentTree == nullptr || lpCurrentTree->child0 == nullptr) {
        return false;
    }
    v.nAvail = StreamPeek(lpCurrentStream, v.lpData);
    if (v.nAvail == 0) {
        return false;
    }
    if (codeTable.lpRoot != lpCurrentTree) {
        BeginCodeTable(lpCurrentTree);
    }
    v.nUsed = 0;
    v.nByte = r.nByte;
    v.nLeft = r.nBitsLeft;
    return true;
}

void EndViewBits(const ViewBits& v) {
    bitReader.nByte = static_cast<std::uint8_t>(v.nByte);
    bitReader.nBitsLeft = static_cast<std::uint8_t>(v.nLeft);
    StreamSeek(lpCurrentStream, StreamTell(lpCurrentStream) + v.nUsed);
}

// One symbol; the view shows at least kLongestCodeBytes bytes ahead.
int ViewSymbol(ViewBits& v) {
    // The bits left of the current byte (kept highest in it), then the next byte.
    const unsigned nWindow = ((v.nByte >> (8 - v.nLeft)) << 8) | v.lpData[v.nUsed];
    const CodeStep& step = CodeStepFor((nWindow >> v.nLeft) & 0xFFU);
    if (step.nBits <= v.nLeft) {
        v.nByte = (v.nByte << step.nBits) & 0xFFU;
        v.nLeft -= step.nBits;
    } else {
        const unsigned nTaken = step.nBits - v.nLeft;
        v.nByte = (static_cast<unsigned>(v.lpData[v.nUsed++]) << nTaken) & 0xFFU;
        v.nLeft = 8 - nTaken;
    }
    if (step.bLeaf) {
        return step.symbol;
    }
    // A code longer than the step: on one bit at a time.
    const CodeTreeNode* node = step.lpNode;
    while (node->child0 != nullptr) {
        if (v.nLeft == 0) {
            v.nByte = v.lpData[v.nUsed++];
            v.nLeft = 8;
        }
        --v.nLeft;
        const unsigned bit = (v.nByte >> 7) & 1U;
        v.nByte = (v.nByte << 1) & 0xFFU;
        node = bit != 0 ? node->child1 : node->child0;
    }
    return node->symbol;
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
    std::vector<FlatTreeNode> nodes;
    nodes.reserve(kMaxTreeNodes);
    int nDepth = 0;
    if (DecodeCodeTree(NextTreeBit, nullptr, nodes, nDepth) != FormatFault::None) {
        return nullptr;
    }
    return BuildTree(nodes);
}

void FreeCodeTree(CodeTreeNode* root) {
    if (root == nullptr) {
        return;
    }
    if (root == codeTable.lpRoot) {
        codeTable.lpRoot = nullptr;  // a later tree may be given the same memory
    }
    delete[] root;  // the block BuildTree made, the root first
}

int DecodeNextSymbol() {
    const CodeTreeNode* node = lpCurrentTree;
    if (node == nullptr) {
        return -1;
    }
    if (ViewBits v; BeginViewBits(v) && v.nAvail >= kLongestCodeBytes) {
        const int symbol = ViewSymbol(v);
        EndViewBits(v);
        return symbol;
    }
    // ReadBit's steps with the reader's byte kept in locals: a look-up in a coded file decodes
    // every headword it compares. The end of the file is only ever met with no bits left.
    BitReader& r = bitReader;
    unsigned nByte = r.nByte;
    unsigned nBitsLeft = r.nBitsLeft;
    while (node->child0 != nullptr) {
        if (nBitsLeft == 0) {
            const int c = r.bEof ? -1 : StreamGetByte(lpCurrentStream);
            if (c < 0) {
                r.bEof = TRUE;
                r.nByte = static_cast<std::uint8_t>(nByte);
                r.nBitsLeft = 0;
                return -1;
            }
            nByte = static_cast<unsigned>(c);
            nBitsLeft = 8;
        }
        --nBitsLeft;
        const unsigned bit = (nByte >> 7) & 1U;
        nByte = (nByte << 1) & 0xFFU;
        node = bit != 0 ? node->child1 : node->child0;
    }
    r.nByte = static_cast<std::uint8_t>(nByte);
    r.nBitsLeft = static_cast<std::uint8_t>(nBitsLeft);
    return node->symbol;
}

unsigned char DecodeSymbol() {
    const int symbol = DecodeNextSymbol();
    return symbol < 0 ? 0x0A : static_cast<unsigned char>(symbol);
}

void ReadCodedLine(char* buf) {
    ResetBitReader();
    int n = 0;
    // A look-up decodes every headword it compares: from the view in one go where it can.
    if (ViewBits v; BeginViewBits(v)) {
        while (n < kCodedLineSymbols && v.nAvail - v.nUsed >= kLongestCodeBytes) {
            const int symbol = ViewSymbol(v);
            buf[n++] = static_cast<char>(symbol);
            if (symbol == 0x0A) {
                EndViewBits(v);
                buf[n] = '\0';
                return;
            }
        }
        EndViewBits(v);
    }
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
