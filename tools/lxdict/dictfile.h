// Writing dictionary files: sorting entries with the engine's own comparison and laying out
// the header, the code tree, the index table and the entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lxdict {

// One entry in the program's own text (Windows-1252 bytes).
struct Entry {
    std::string headword;
    std::vector<std::string> items;
};

// The reader's limits that a written file keeps to.
inline constexpr std::size_t kMaxPlainHeadword = 78;  // bytes before the 0x0A
inline constexpr std::size_t kMaxCodedHeadword = 79;  // symbols before the 0x0A
inline constexpr std::size_t kMaxItemChars = 79;      // an item of 80 would end the list
inline constexpr std::size_t kMaxItemCount = 100;

// Sorts by the engine's comparison for the collation; entries that compare equal keep their
// order.
void SortEntries(std::vector<Entry>& entries, bool digraph);

// A Huffman code over byte symbols: an optimal prefix code for the frequencies.
struct HuffmanCode {
    std::array<std::vector<bool>, 256> codes;  // empty for a symbol that does not occur
    std::vector<bool> tree;                    // the tree's pre-order serialisation
};

// Symbols with a frequency of 0 get no code. With a single symbol in use a second leaf is
// added, so that every symbol still takes one bit (a one-leaf tree would decode without end).
HuffmanCode BuildHuffmanCode(const std::array<std::uint64_t, 256>& frequencies);

// The symbol frequencies of entries as a coded file stores them (each ending in 0x0A twice).
std::array<std::uint64_t, 256> CountSymbols(const std::vector<Entry>& entries);

// The whole file for entries already sorted. False (with a reason) when it would not fit the
// format's 32-bit offsets.
bool EncodeDictionary(const std::vector<Entry>& sorted, bool coded, bool digraph, std::string& out,
                      std::string& error);

}  // namespace lxdict
