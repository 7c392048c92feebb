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

// A Huffman code over byte symbols: an optimal prefix code for the frequencies.
struct HuffmanCode {
    std::array<std::vector<bool>, 256> codes;  // empty for a symbol that does not occur
    std::vector<bool> tree;                    // the tree's pre-order serialisation
};

// Symbols with a frequency of 0 get no code. With a single symbol in use a second leaf is
// added, so that every symbol still takes one bit (a one-leaf tree would decode without end).
HuffmanCode BuildHuffmanCode(const std::array<std::uint64_t, 256>& frequencies);

// Entries packed into one buffer, a few bytes per entry beyond their text, for sources of
// millions of entries: each is its headword, 0x00, its items joined by ',', 0x00.
class PackedEntries {
  public:
    // Room for entries of about this much text in all, so that the buffer is not copied as it
    // grows.
    void Reserve(std::size_t nTextBytes, std::size_t nEntries);
    void Add(const Entry& e);
    std::size_t Count() const { return order_.size(); }
    // The i-th entry in the current order.
    const char* Headword(std::size_t i) const { return text_.data() + starts_[order_[i]]; }
    // Where the i-th entry in the current order came in: 0 for the first one added.
    std::uint32_t InputNumber(std::size_t i) const { return order_[i]; }
    const char* Items(std::size_t i) const;
    // Sorts by the engine's comparison for the collation; equal entries keep their order.
    void Sort(bool digraph);

  private:
    std::string text_;
    std::vector<std::uint64_t> starts_;  // where each entry's headword begins, in input order
    std::vector<std::uint32_t> order_;   // entry numbers in the current order
};

// Receives the file's bytes in order; false when they could not be kept (the reason in error).
using ByteSink = bool (*)(void* context, const char* data, std::size_t size, std::string& error);

// Writes the file for entries in their current order, a piece at a time, without holding it in
// memory. False (with a reason) when it would not fit the format's 32-bit offsets, or the sink
// fails.
bool WriteDictionary(const PackedEntries& sorted, bool coded, bool digraph, ByteSink sink,
                     void* context, std::string& error);

}  // namespace lxdict
