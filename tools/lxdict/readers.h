// The source formats of `lxdict build` besides Apertium's: tab-separated text and dict-server
// databases.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    std::size_t nSkippedEntries = 0;  // headwords that do not fit (charset or length)
    std::size_t nSkippedItems = 0;    // translations that do not fit (charset, length, count)
    std::size_t nMerged = 0;          // index lines that repeat an earlier headword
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
// headword takes its spelling from its definition's first line, and the definitions of a
// headword the index lists more than once are merged in order. What the program cannot show
// is left out and counted in stats.
ReadResult ReadDictd(const std::string& path, std::vector<SourceEntry>& out, DictdStats* stats);

// A definition's text as translation items: the first line is dropped when it repeats the
// headword (perhaps with its pronunciation; compared by the collation), a leading "1." style
// number is removed from each line, each line is split at ',' and ';', items are trimmed of
// spaces, Unicode hyphens become '-', and empty items and repetitions are dropped.
std::vector<std::string> SplitDefinition(const std::string& headword, const std::string& text);

// Decodes the index's base64 numbers (A-Z a-z 0-9 + /, most significant digit first).
bool DecodeBase64Number(const std::string& digits, unsigned long long& value);

}  // namespace lxdict
