// The source formats of `lxdict build`, one row each: its name for --from, its reader, the
// files it reads, the options it takes and its paragraph of the help. The option parsing, the
// check that the output is no input, the help text, the manual, the bash completion and the
// fuzz targets follow this table (tests/tools/ checks the last three): a new format is one
// reader and one row.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lxdict/readers.h"
#include "tools/lxdict/sources.h"

namespace lxdict {

using EntrySink = std::function<bool(SourceEntry&, std::string& error)>;

// What a build hands every reader: the options, where warnings go, and a hint of the text to
// come, so that the entries' buffer is made once.
struct SourceRead {
    ApertiumInput apertium;                   // --invert, --generator, --postgenerator, --order
    TsvWarnings* warnings = nullptr;          // for readers that warn (TSV)
    std::function<void(std::size_t)> expect;  // at most this many bytes of text to come
    // Readers that hold their entries (Apertium): the second sources (--extra...) merged into
    // them before they are handed on; empty for none.
    std::function<ReadResult(std::vector<SourceEntry>&)> merge;
};

struct SourceFormat {
    const char* name;      // for --from
    const char* options;   // the build options it takes beyond the common ones, or ""
    bool bStandardInput;   // INPUT - reads standard input
    bool bRepeatWarnings;  // a headword given twice is warned of
    bool bWithinInput;     // its entries' text is never longer than its files: room made at once
    // Every file read for one INPUT (the INPUT first), for the check that the output is none.
    std::vector<std::string> (*files)(const std::string& input);
    ReadResult (*read)(const std::string& input, const SourceRead& how, const EntrySink& add);
    const char* help;  // its paragraph of `lxdict help build`, lines indented
};

const std::vector<SourceFormat>& SourceFormats();
// The row of a name; nullptr when there is none.
const SourceFormat* FindSourceFormat(std::string_view name);
// "tsv, dictd, stardict or apertium", and "tsv|dictd|stardict|apertium" with sep "|".
std::string SourceFormatNames(const char* sep = nullptr);
// The names of the formats that `which` picks, joined by `sep` ("tsv and apertium").
std::string SourceFormatNamesWhere(const std::function<bool(const SourceFormat&)>& which,
                                   const char* sep);
// Every format's paragraph, in the table's order, for the help text.
std::string SourceFormatsHelp();

}  // namespace lxdict
