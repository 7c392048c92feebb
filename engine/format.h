// The dictionary file format, decoded once for every reader: the program's engine (which
// refuses a bad file with IDS_ERROR_DICTIONARY) and lxdict (which names the fault); the
// header's encoder, for lxdict's writer, is beside its decoder.
//
// File layout (numbers little-endian, offsets absolute and 32 bits wide):
//
//   OFFSET   SIZE      MEANING
//   0        56        signature "Lexaro 1.0" 0A "Dictionary data file v1" 09
//                      "Velmora Sistemak Lab" 1A
//   56       2         coded: 0 plain entry text, else Huffman-coded (kCodedOffset)
//   58       2         collation: 0 simple, else digraph (kCollationOffset)
//   60       4         count: number of entries, signed (kCountOffset)
//   64       varies    coded files only: the code tree, bit-serialised, padded to a byte
//   index    4*count   the entry offsets; index = 64 (plain) or the byte after the tree
//   ...                the entries, wherever the index says
//
// The code tree is stored in pre-order, most significant bit first: an inner node is the bit 1
// followed by its child0 and child1 subtrees, a leaf is the bit 0 followed by its 8-bit symbol.
//
// A plain entry: headword, 0A, items separated by ',', 00. A coded entry: the same symbols
// (ending in 0A instead of 00) decoded through the tree, starting on a byte boundary.
//
// A decoded tree is held in three forms, each where it is needed:
//   FlatTreeNode (here)   what DecodeCodeTree gives: nodes by index in one vector, which
//                         lxdict counts, measures and checks, and the engine builds from;
//   CodeTreeNode          the slot's tree in the engine (engine/engine.h), walked a bit at a
//                         time where a code runs on past the bytes the stream has in memory;
//   CodeTable             the engine's steps of eight bits at a time, made for the tree in
//                         use only (engine/decode.cpp): most symbols take one step, and coded
//                         look-ups owe their speed to it. The bit-at-a-time walk stays for
//                         the edges of blocks, where eight bits are not yet in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int kSignatureSize = 56;
inline constexpr int kCodedOffset = kSignatureSize;        // 2 bytes
inline constexpr int kCollationOffset = kCodedOffset + 2;  // 2 bytes
inline constexpr int kCountOffset = kCollationOffset + 2;  // 4 bytes
inline constexpr int kHeaderSize = kCountOffset + 4;
static_assert(kHeaderSize == 64, "the header is 64 bytes");
inline constexpr int kLineSize = 80;          // the plain headword line read: 79 bytes at most
inline constexpr int kCodedLineSymbols = 80;  // symbols decoded for one coded line
inline constexpr int kItemChars = 80;         // an item that reaches this many characters ends
inline constexpr int kMaxTreeNodes = 511;     // a tree over byte symbols never needs more

// The 56 signature bytes every dictionary file starts with.
extern const char kDictionarySignature[kSignatureSize];

// Why a file cannot be read as a dictionary.
enum class FormatFault {
    None,
    TooShort,      // shorter than its 64-byte header
    Signature,     // the first 56 bytes are not the signature
    NoEntries,     // the count is zero or negative: the look-up would read entry -1
    TreeTooLarge,  // more than kMaxTreeNodes nodes
    TreeCut,       // the file ends inside the tree
};

struct HeaderFields {
    std::uint16_t coded = 0;
    std::uint16_t collation = 0;
    std::int32_t count = 0;
};

// Decodes the header from its first kHeaderSize bytes (size says how many there are). The
// fields are filled whenever the signature is right, so NoEntries still tells coded and count.
FormatFault DecodeHeader(const unsigned char* bytes, std::size_t size, HeaderFields& out);
// Encodes the signature and the fields into the kHeaderSize bytes DecodeHeader reads back.
void EncodeHeader(const HeaderFields& fields, unsigned char* bytes);

// One node of a decoded tree, children by index into the node list; node 0 is the root.
struct FlatTreeNode {
    int child0 = -1;  // -1 for a leaf
    int child1 = -1;
    unsigned char symbol = 0;
};

// Where the tree's bits come from: the next bit, or -1 at the end of the file.
using NextBitFn = int (*)(void* context);

// Decodes a code tree bit by bit; depth receives the deepest level reached (root 0).
FormatFault DecodeCodeTree(NextBitFn nextBit, void* context, std::vector<FlatTreeNode>& nodes,
                           int& depth);

// Little-endian numbers as the file stores them.
std::uint16_t ReadLittleEndian16(const unsigned char* p);
std::int32_t ReadLittleEndian32(const unsigned char* p);
void WriteLittleEndian16(unsigned char* p, std::uint16_t v);
void WriteLittleEndian32(unsigned char* p, std::uint32_t v);
