// The source formats of `lxdict build` besides Apertium's: tab-separated text and dict-server
// databases.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lxdict/letters.h"
#include "tools/lxdict/sources.h"

namespace lxdict {

// What a spreadsheet's export typically gets wrong, noticed while reading TSV sources that are
// still taken as they are: a tab in the translations (a third column), empty translations,
// spaces after commas. (A headword given twice is found once the entries are sorted.)
struct TsvWarnings {
    std::vector<std::string> messages;  // "FILE:LINE: what"
};

// Lines "headword<TAB>translation,translation,..." in UTF-8. Blank lines are skipped; a line
// ending in CR LF loses its CR; a UTF-8 byte-order mark at the start is skipped. Refuses
// (naming file and line) a line without a tab, a control character other than those tabs,
// and a UTF-16 file.
ReadResult ReadTsv(const std::string& path, std::vector<SourceEntry>& out,
                   TsvWarnings* warnings = nullptr);
// The same, each entry handed to sink as soon as it is read, so that a large file is never held
// whole; the reading stops at an entry the sink refuses, with the sink's error.
ReadResult ReadTsvEach(const std::string& path,
                       const std::function<bool(SourceEntry&, std::string& error)>& sink,
                       TsvWarnings* warnings = nullptr);

// Why text the program cannot hold is refused: "is not UTF-8 (byte N)" or "has a character
// outside Windows-1252 (byte N)", N counted from 1.
std::string CharsetProblem(std::string_view utf8);

struct DictdStats {
    std::size_t nEntries = 0;         // index lines read
    std::size_t nSkippedInfo = 0;     // the database's own "00database..." entries
    std::size_t nMerged = 0;          // index lines that repeat the key of the line before
    std::size_t nKept = 0;            // entries given on
    std::size_t nSynonyms = 0;        // StarDict: synonyms read (each an entry of its own)
    std::size_t nEntriesCharset = 0;  // headwords with letters outside Windows-1252
    std::size_t nEntriesOther = 0;    // headwords over the length limit
    std::size_t nItemsCharset = 0;    // translations with letters outside Windows-1252
    std::size_t nItemsTooLong = 0;    // translations over 79 characters
    std::size_t nItemsOverCount = 0;  // translations beyond a headword's 100
    LetterTally letters;              // the letters that were the cause

    // "N entries (N repeated headwords merged); left out: ..." for standard error.
    std::string Summary() const;
};

// The most of a data file that the definitions may reach: well above any published database,
// well below what a small compressed file could inflate to.
inline constexpr std::size_t kMaxDictdData = std::size_t{512} << 20;

// The companion data file of a dict-server index: NAME.dict.dz or NAME.dict beside
// NAME.index; empty when there is none.
std::string DictdDataPath(const std::string& indexPath);

// A dict-server database: NAME.index (headword, base64 offset, base64 length) with its
// definitions in NAME.dict.dz or NAME.dict. path may name the .index, the data file, or the
// common stem. Each definition is split into translation items (see SplitDefinition); a
// headword takes its spelling from its definition's headline (see DefinitionHeadword), and
// the definitions of a key that the index lists on consecutive lines are merged in order.
// What the program cannot show is left out and counted in stats. The data is read once, in
// its own order, and entries are handed on one at a time: memory holds the index and the
// translations, never the inflated data.
// Before the first entry, expect (when given) is told how many bytes of text the entries
// hold at most, so that the caller can make room for them at once.
using DictdSink = std::function<bool(SourceEntry&, std::string& error)>;
ReadResult ReadDictdEach(const std::string& path, const DictdSink& sink, DictdStats* stats,
                         const std::function<void(std::size_t)>& expect = {});
ReadResult ReadDictd(const std::string& path, std::vector<SourceEntry>& out, DictdStats* stats);

// A definition's text as translation items. Its first line is dropped when it is a headline
// ("Haus /hˈaʊs/ <neut, n, sg>", or the headword alone); a leading "1." style number is
// removed from each line; pronunciations ("/.../"), parts of speech ("<n>", which also end
// the item before them) and field labels ("[jur.]") are removed; lines of examples, notes,
// synonyms and cross-references ("see:") are skipped; each line is split at ',' and ';',
// items are trimmed of spaces, Unicode hyphens become '-', and empty items and repetitions
// are dropped.
std::vector<std::string> SplitDefinition(const std::string& headword, const std::string& text);

// The headword as a definition's headline writes it for an index key ("Haus" for "haus",
// "MDA" for "mda" when the headline lists it among its forms); the key when the first line is
// no headline for it.
std::string DefinitionHeadword(const std::string& key, const std::string& text);

// A StarDict dictionary: NAME.ifo (path), NAME.idx or NAME.idx.gz (32- or 64-bit offsets as
// the .ifo's idxoffsetbits says), NAME.dict.dz or NAME.dict, and NAME.syn when there is one:
// each synonym becomes a headword of its own with its entry's translations. Fields of the
// types m (text), g (Pango markup), h (HTML) and x (XDXF) give translations, their markup
// stripped to text and split as dict-server definitions are; t (phonetics) gives none; any
// other type is refused by name. Entries of the same word on consecutive lines are merged.
ReadResult ReadStardictEach(const std::string& path, const DictdSink& sink, DictdStats* stats,
                            const std::function<void(std::size_t)>& expect = {});
ReadResult ReadStardict(const std::string& path, std::vector<SourceEntry>& out, DictdStats* stats);
// The files a StarDict dictionary is read from: the .ifo, the .idx, the data, the .syn (each
// empty when missing).
std::vector<std::string> StardictFiles(const std::string& ifoPath);
// A definition's fields as text, one line or more per field: the sametypesequence given, or
// (when empty) each field led by its type. Empty with error set for a type lxdict does not
// read.
std::string StardictText(std::string_view data, const std::string& sequence, std::string& error);

// Decodes the index's base64 numbers (A-Z a-z 0-9 + /, most significant digit first).
bool DecodeBase64Number(const std::string& digits, unsigned long long& value);

}  // namespace lxdict
