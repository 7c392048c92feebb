// The tool's own look at a dictionary file, held whole in memory: the header checks the
// program makes (with the reason for a refusal), the code tree's shape, and a "check
// everything" pass over the index and the entries for producers, which reads the entries
// through the program's engine (SeekEntryText, NextEntrySymbol) further than it would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/format.h"

namespace lxdict {

enum class Refusal { None, NotFound, TooShort, WrongSignature, BadTree, NoEntries };

struct Inspection {
    Refusal refusal = Refusal::None;
    std::string path;    // the file, as named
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

// Reads entry i raw through the engine, whose slot 0 holds the file, no further than the
// program's reader would go.
RawEntry ReadRawEntry(const Inspection& f, std::int32_t i);

// The headword as the program shows it: cut to 78 bytes (79 symbols in coded files).
std::string ShownHeadword(const Inspection& f, const RawEntry& e);

// Every problem of the file, in words; empty when sound. Runs the engine (engine_host.h).
std::vector<std::string> CheckDictionary(const Inspection& f);

}  // namespace lxdict
