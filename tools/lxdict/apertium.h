// Apertium bilingual data for `lxdict build --from apertium`: what the reader kept and what it
// left out, so that a caller (and the tests) can see why a pair is missing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/lxdict/sources.h"

namespace lxdict {

struct ApertiumStats {
    std::size_t nSections = 0;         // transducer sections in the file
    std::size_t nLoopingSections = 0;  // sections with a cycle (numbers, punctuation): skipped
    std::size_t nHugeSections = 0;     // sections with more paths than the bound: skipped
    std::size_t nPaths = 0;            // paths read from the sections kept
    std::size_t nNoLemma = 0;          // a side with only tags, or joined lexical units
    std::size_t nNotCp1252 = 0;        // a side with a character outside Windows-1252
    std::size_t nTooLong = 0;          // a headword or a translation over the reader's limits
    std::size_t nComma = 0;            // a translation that holds a ',' (it would split)
    std::size_t nDuplicates = 0;       // a translation already listed for its headword
    std::size_t nOverItems = 0;        // translations beyond the first 100 of a headword
};

// Limits the entries are cut to, so that `lxdict build` accepts them.
inline constexpr std::size_t kApertiumMaxHeadword = 78;  // bytes in Windows-1252
inline constexpr std::size_t kApertiumMaxItem = 79;      // characters of one translation
inline constexpr std::size_t kApertiumMaxItems = 100;    // translations of one headword
// Guards against a transducer that would enumerate without end (the largest section of the
// Basque data has under 20,000 paths).
inline constexpr std::size_t kApertiumMaxPathsPerSection = 500000;
inline constexpr std::size_t kApertiumMaxPathSymbols = 1000;

// As ReadApertiumAtt, and fills stats (which may be null) without printing anything. A section
// with more than nMaxPaths paths is skipped.
ReadResult ReadApertiumAttStats(const std::string& path, bool invert, std::vector<SourceEntry>& out,
                                ApertiumStats* stats,
                                std::size_t nMaxPaths = kApertiumMaxPathsPerSection);

// The summary line that ReadApertiumAtt prints on standard error.
std::string FormatApertiumStats(const std::string& path, const ApertiumStats& stats,
                                std::size_t nHeadwords);

// One side of a path, as the symbols of the transducer spell it, turned into a plain lemma:
// tags and the marks after them dropped, '#' joining the invariable part of a multiword,
// '_' read as a space, a "__sense" suffix dropped. Empty when the side has no lemma.
std::string PlainLemma(const std::vector<std::string>& symbols);

}  // namespace lxdict
