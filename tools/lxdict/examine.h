// The tool's own look at a dictionary file, held whole in memory: the header checks the
// program makes (with the reason for a refusal), the code tree's shape, and a "check
// everything" pass over the index and the entries for producers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/format.h"

namespace lxdict {

enum class Refusal { None, NotFound, TooShort, WrongSignature, BadTree, NoEntries };

struct Inspection {
    Refusal refusal = Refusal::None;
    std::string reason;  // plain words, for "Ez dut hiztegia aurkitu: <reason>"
    std::string bytes;   // the whole file
    std::uint16_t coded = 0;
    std::uint16_t collation = 0;
    std::int32_t count = 0;
    std::int64_t indexOffset = 0;
    std::vector<FlatTreeNode> tree;  // node 0 is the root; empty for a plain file
    int treeLeaves = 0;
    int treeDepth = 0;
};

// Reads and checks the file as the program's open does. False when it would be refused.
bool InspectFile(const std::string& path, Inspection& out);

// An entry as stored, without the reader's cuts: what a producer wrote.
struct RawEntry {
    std::int64_t offset = -1;  // -1 when its index slot lies past the end of the file
    std::string headword;      // up to its 0x0A (or the end of the file)
    std::vector<std::string> items;
    bool headwordEnded = false;      // its 0x0A was found
    bool translationsEnded = false;  // its terminator was found
    bool headwordHasNul = false;     // plain files: a 0x00 before the 0x0A
    bool cut = false;                // reading stopped where the program's reader stops
};

// Reads entry i raw, no further than the program's reader would go.
RawEntry ReadRawEntry(const Inspection& f, std::int32_t i);

// The headword as the program shows it: cut to 78 bytes (79 symbols in coded files).
std::string ShownHeadword(const Inspection& f, const RawEntry& e);

// Where reading entry i runs past the end of the file, in words as check gives them ("entry 12:
// offset 100008 outside the file (100000 bytes)"); empty when it ends inside the file, or where
// the program's reader stops before the end.
std::string EntryPastTheEnd(const Inspection& f, std::int32_t i);
// The first place where reading the file's entries runs past its end, as a file cut short has
// it: the index table, an entry's offset, or the text of the entry that lies last; empty when
// there is none.
std::string PastTheEnd(const Inspection& f);

// An index table of count entries from indexOffset that reaches past the end of a file of
// size bytes, in words; empty when it fits.
std::string IndexPastTheEnd(std::int64_t indexOffset, std::int32_t count, std::int64_t size);

// Every problem of the file, in words; empty when sound.
std::vector<std::string> CheckDictionary(const Inspection& f);

}  // namespace lxdict
