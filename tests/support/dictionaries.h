// Dictionary files made in memory for tests, benchmarks and fuzzing, with lxdict's own writer:
// the format's worked examples, numbered entries, and a file to corrupt byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/format.h"
#include "tools/lxdict/dictfile.h"

namespace lxtest {

// The three-entry plain dictionary of the format's worked example, byte for byte.
std::string ThreeEntryExample();
// The code tree of the coded worked example (0x0A = 0, 'a' = 10, 'b' = 11) and its entry.
std::string ExampleTreeBytes();   // 0x82 0xA6 0x13 0x10
std::string ExampleEntryBytes();  // "ab" 0x0A "ba" 0x0A coded: 0xB7 0x00

// Sorts by the engine's comparison for the collation; entries that compare equal keep their
// order (as lxdict's build sorts).
void SortEntries(std::vector<lxdict::Entry>& entries, bool digraph);
// The whole file for entries already sorted, through lxdict's writer. False (with a reason)
// when it would not fit the format's 32-bit offsets.
bool EncodeDictionary(const std::vector<lxdict::Entry>& sorted, bool coded, bool digraph,
                      std::string& out, std::string& error);

// A dictionary file from entries (Windows-1252), sorted by the collation unless told not to.
// A number as a dict-server index writes its offsets and lengths: base 64, most significant
// digit first.
std::string DictdNumber(std::uint64_t v);

std::string MakeDictionary(std::vector<lxdict::Entry> entries, bool coded, bool digraph,
                           bool sort = true);
// count entries "hitz0000".. with the translations "tNNNN" and "uNNNN".
std::vector<lxdict::Entry> NumberedEntries(int count);
std::string NumberedHeadword(int n);

// A dictionary held in memory for corruption tests: change it, then write it out.
class DictionaryBytes {
  public:
    explicit DictionaryBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    void SetByte(std::size_t at, unsigned char value) { bytes_.at(at) = static_cast<char>(value); }
    void SetLong(std::size_t at, std::int32_t value);
    void SetCount(std::int32_t count) { SetLong(kCountOffset, count); }
    void Truncate(std::size_t size) { bytes_.resize(size); }
    std::int32_t Long(std::size_t at) const;
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

}  // namespace lxtest
