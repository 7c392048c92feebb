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
// Where eight bits lead from a node: a leaf, or the inner node reached after all eight.
struct CodeStep {
    std::uint16_t nTo;    // the inner node reached, by its place in the tree's block; 0 for a leaf
                          // (no step leads back to the root, node 0)
    std::uint8_t nBits;   // bits the step takes, 1 to 8; 0 while the step is not made
    std::uint8_t symbol;  // the leaf's symbol
};
struct CodeTable {
    const CodeTreeNode* lpRoot;        // the tree the steps are for; null for none
    CodeStep aRootSteps[256];          // from the root, by the next eight bits (first highest)
    CodeStep* apSteps[kMaxTreeNodes];  // from the other nodes, by node, 256 each, or null
};
BitReader bitReader = {0, 0, FALSE};  // the program's one bit reader, over the current stream
// For the current tree, over the bytes the stream has in memory: a symbol costs a step per
// eight bits of its code instead of one per bit. A node's steps are made when first needed,
// so that a tree used for a few symbols (a dictionary opened for one look-up) costs only those.
CodeTable codeTable = {nullptr, {}, {}};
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

void FreeCodeTable() {
    for (CodeStep*& aSteps : codeTable.apSteps) {
        delete[] aSteps;
        aSteps = nullptr;
    }
    codeTable.lpRoot = nullptr;
}

void BeginCodeTable(const CodeTreeNode* root) {
    FreeCodeTable();
    for (CodeStep& step : codeTable.aRootSteps) {
        step.nBits = 0;
    }
    codeTable.lpRoot = root;
}

// The steps from inner node nFrom, not the root; null when memory runs out.
CodeStep* StepsFrom(unsigned nFrom) {
    CodeStep*& aSteps = codeTable.apSteps[nFrom];
    if (aSteps == nullptr) {
        aSteps = new (std::nothrow) CodeStep[256]();
    }
    return aSteps;
}

// Makes the step that the eight bits nBits take from node nFrom.
void MakeStep(unsigned nFrom, unsigned nBits, CodeStep& step) {
    const CodeTreeNode* node = &codeTable.lpRoot[nFrom];
    std::uint8_t nTaken = 0;
    while (node->child0 != nullptr && nTaken < 8) {
        node = ((nBits >> (7 - nTaken)) & 1U) != 0 ? node->child1 : node->child0;
        ++nTaken;
    }
    const bool bLeaf = node->child0 == nullptr;
    step = {static_cast<std::uint16_t>(bLeaf ? 0 : node - codeTable.lpRoot), nTaken, node->symbol};
}

// Where the eight bits nBits lead from inner node nFrom, whose steps are aSteps. This and the
// other steps of a symbol are always inlined: instrumented builds would otherwise call each one
// per symbol.
[[gnu::always_inline]] inline const CodeStep& StepFrom(CodeStep* aSteps, unsigned nFrom,
                                                       unsigned nBits) {
    CodeStep& step = aSteps[nBits];
    if (step.nBits == 0) {
        MakeStep(nFrom, nBits, step);
    }
    return step;
}

// The bit reader's state over the bytes the stream has in memory from its position on (the
// layer's view or a block: StreamPeek), so that symbols are decoded in place, eight bits a step,
// and the reader and the stream are then left exactly as one bit at a time would leave them.
struct ViewBits {
    const BYTE* lpData;  // the stream's memory at its position
    LONG nAvail;         // bytes it shows from there
    LONG nUsed;          // bytes taken
    unsigned nByte;      // as the bit reader's: the current byte, its next bit highest
    unsigned nLeft;      // bits of nByte not yet taken
};

// False where nothing can be taken in place: the end met, or a tree that is a single leaf (it
// reads no bits).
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

// Takes a step's bits from v.
[[gnu::always_inline]] inline void TakeStep(ViewBits& v, const CodeStep& step) {
    if (step.nBits <= v.nLeft) {
        v.nByte = (v.nByte << step.nBits) & 0xFFU;
        v.nLeft -= step.nBits;
    } else {
        const unsigned nTaken = step.nBits - v.nLeft;
        v.nByte = (static_cast<unsigned>(v.lpData[v.nUsed++]) << nTaken) & 0xFFU;
        v.nLeft = 8 - nTaken;
    }
}

// The next eight bits in v: the bits left of the current byte (kept highest in it), then the
// next byte's.
[[gnu::always_inline]] inline unsigned NextEightBits(const ViewBits& v) {
    const unsigned nWindow = ((v.nByte >> (8 - v.nLeft)) << 8) | v.lpData[v.nUsed];
    return (nWindow >> v.nLeft) & 0xFFU;
}

// The rest of a code longer than eight bits, from inner node nFrom; -1 where it runs on past the
// bytes in memory.
int LongCodeSymbol(ViewBits& v, unsigned nFrom) {
    for (;;) {
        CodeStep* aSteps = StepsFrom(nFrom);
        if (aSteps == nullptr || v.nUsed == v.nAvail) {
            return -1;
        }
        const CodeStep& step = StepFrom(aSteps, nFrom, NextEightBits(v));
        TakeStep(v, step);
        if (step.nTo == 0) {
            return step.symbol;
        }
        nFrom = step.nTo;
    }
}

// One symbol, or -1 where its code runs on past the bytes in memory (at the end of a block or
// of the file), leaving v as it was. At least one byte is left in memory.
[[gnu::always_inline]] inline int ViewSymbol(ViewBits& v) {
    // The place is kept field by field: a copy of the whole state would be a memcpy, which
    // costs more under ASan than decoding the symbol.
    const LONG nUsed = v.nUsed;
    const unsigned nByte = v.nByte;
    const unsigned nLeft = v.nLeft;
    const CodeStep& step = StepFrom(codeTable.aRootSteps, 0, NextEightBits(v));
    TakeStep(v, step);
    if (step.nTo == 0) {
        return step.symbol;
    }
    const int symbol = LongCodeSymbol(v, step.nTo);
    if (symbol < 0) {
        v.nUsed = nUsed;
        v.nByte = nByte;
        v.nLeft = nLeft;
    }
    return symbol;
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
        FreeCodeTable();  // a later tree may be given the same memory
    }
    delete[] root;  // the block BuildTree made, the root first
}

namespace {

// ReadBit's steps with the reader's byte kept in locals, for a code that runs on past the bytes
// in memory. The end of the file is only ever met with no bits left.
int DecodeBits() {
    const CodeTreeNode* node = lpCurrentTree;
    if (node == nullptr) {
        return -1;
    }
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

}  // namespace

namespace {

// Symbols decoded in place into buf from n on, up to nMax and through nTerminator, as far as the
// bytes in memory reach: the new n.
int ViewSymbols(char* buf, int n, int nMax, int nTerminator) {
    ViewBits v;
    if (!BeginViewBits(v)) {
        return n;
    }
    while (n < nMax && v.nUsed < v.nAvail) {
        const int symbol = ViewSymbol(v);
        if (symbol < 0) {
            break;
        }
        buf[n++] = static_cast<char>(symbol);
        if (symbol == nTerminator) {
            break;
        }
    }
    EndViewBits(v);
    return n;
}

}  // namespace

int DecodeSymbols(char* buf, int nMax, int nTerminator) {
    int n = 0;
    // A tree of one leaf reads no bits: its symbol, as often as allowed.
    if (lpCurrentTree != nullptr && lpCurrentTree->child0 == nullptr) {
        const int symbol = lpCurrentTree->symbol;
        while (n < nMax && (n == 0 || symbol != nTerminator)) {
            buf[n++] = static_cast<char>(symbol);
        }
        return n;
    }
    // In place, block by block, and one bit at a time for a code that runs on from one block
    // into the next.
    while (n < nMax && (n == 0 || static_cast<unsigned char>(buf[n - 1]) != nTerminator)) {
        // Taken only when it went on, so that n never goes back (nor below zero).
        const int nAfter = ViewSymbols(buf, n, nMax, nTerminator);
        if (nAfter > n) {
            n = nAfter;
            continue;
        }
        const int symbol = DecodeBits();
        if (symbol < 0) {
            break;
        }
        buf[n++] = static_cast<char>(symbol);
    }
    return n;
}

int DecodeNextSymbol() {
    char symbol = 0;
    return DecodeSymbols(&symbol, 1, -1) == 1 ? static_cast<unsigned char>(symbol) : -1;
}

void ReadCodedLine(char* buf) {
    ResetBitReader();
    // A look-up decodes every headword it compares.
    buf[DecodeSymbols(buf, kCodedLineSymbols, 0x0A)] = '\0';
}
