// Apertium bilingual data for `lxdict build --from apertium`: what the reader kept and what it
// left out, so that a caller (and the tests) can see why a pair is missing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/lxdict/letters.h"
#include "tools/lxdict/sources.h"

namespace lxdict {

struct ApertiumStats {
    std::size_t nSections = 0;            // transducer sections in the file
    std::size_t nLoopingSections = 0;     // sections with loops (numbers, punctuation)
    std::size_t nLoops = 0;               // states on loops, left out: the rest is read
    std::size_t nPatternArcs = 0;         // arcs of a section's start towards a tenth of the bound
    std::size_t nHugeSections = 0;        // sections with more paths than the bound: skipped
    std::size_t nOverBudgetSections = 0;  // sections that would spell more than the file allows
    std::size_t nPaths = 0;               // paths read from the sections kept
    std::size_t nSymbolsSpelt = 0;        // symbols walked to spell those paths
    std::size_t nNoLemma = 0;             // a side with only tags, or joined lexical units
    std::size_t nNotCp1252 = 0;           // a side with a character outside Windows-1252
    LetterTally letters;                  // those characters, by count
    std::size_t nTooLong = 0;             // a headword or a translation over the reader's limits
    std::size_t nComma = 0;               // a translation that holds a ',' (it would split)
    std::size_t nDuplicates = 0;          // a translation already listed for its headword
    std::size_t nOverItems = 0;           // translations beyond the first 100 of a headword
    std::size_t nGenerated = 0;           // right sides spelt by the generator
    std::size_t nNotGenerated = 0;        // right sides the generator refused: plain lemmas
    std::size_t nNoForm = 0;              // right sides in tags no generator reads: plain lemmas
    std::size_t nOtherPos = 0;            // pairs of a part of speech not asked for, left out
};

// Limits the entries are cut to, so that `lxdict build` accepts them.
inline constexpr std::size_t kApertiumMaxHeadword = 78;  // bytes in Windows-1252
inline constexpr std::size_t kApertiumMaxItem = 79;      // characters of one translation
inline constexpr std::size_t kApertiumMaxItems = 100;    // translations of one headword
// Guards against a transducer that would enumerate without end (the largest section of the
// Basque data has under 20,000 paths).
inline constexpr std::size_t kApertiumMaxPathsPerSection = 500000;
inline constexpr std::size_t kApertiumMaxPathSymbols = 1000;
// The symbols that spelling the paths may walk: this many, plus one per byte read. The real
// data walks about one symbol per ten bytes; a file whose paths share long prefixes many
// times over would walk far more than it holds, so the work stays linear in the input.
inline constexpr std::size_t kApertiumSpellingAllowance = 1u << 20;

// The citation form of one side, or nothing when the generator does not know it. The text is
// a lexical form in UTF-8 as lttoolbox's generator reads it: "chico<n><f><sg>",
// "take<vblex><inf># part".
using FormGenerator = std::function<std::optional<std::string>(const std::string& utf8Form)>;

struct TranslationWeights;

struct ApertiumReadOptions {
    bool invert = false;     // the right side becomes the headword
    FormGenerator generate;  // the right side's language; empty: plain lemmas
    // Each headword's translations in the order these weights give (see ranking.h); null:
    // the bilingual data's order.
    const TranslationWeights* weights = nullptr;
    // Only the pairs whose right side's first tag is one of these; empty: every pair. The
    // right side, with or without invert: the side a pivot language's word is on.
    std::vector<std::string> partsOfSpeech;
    std::size_t nMaxPaths = kApertiumMaxPathsPerSection;  // a section with more is skipped
};

// Reads the pairs of `path` into `out` and fills stats (which may be null) without printing.
ReadResult ReadApertiumAttWith(const std::string& path, const ApertiumReadOptions& options,
                               std::vector<SourceEntry>& out, ApertiumStats* stats);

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

// The lexical forms to offer the generator for one side, best first: the tags the data fixes
// kept, its placeholders (<ND> number, <GD> gender) filled, and the citation tags of the
// category added where the data leaves them open (singular, masculine, infinitive). Empty when
// the side cannot be generated (no lemma, joined units, marks after the tags, or characters
// that the generator's stream format reserves) and when its plain lemma is already its
// citation form (a determiner whose gender or number the data leaves open).
std::vector<std::string> CitationForms(const std::vector<std::string>& symbols);

// The generator of `generatorPath` (a *.autogen.bin) followed by the post-generator of
// `postgeneratorPath` (a *.autopgen.bin, or empty for none); empty with `error` set when the
// generator cannot be loaded. A post-generator that cannot be loaded is named in `error` and
// left out.
FormGenerator LoadApertiumGenerator(const std::string& generatorPath,
                                    const std::string& postgeneratorPath, std::string& error);

}  // namespace lxdict
