// Analysis in place on an analysis file (analysis_format.h): the words of a text split and
// analysed as Apertium's analyser does it in dictionary case, with its longest match, its
// treatment of unknown words and the order of its analyses. Private to morph/.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "morph/analysis_format.h"
#include "morph/morph.h"

namespace lx::morph {

// Bounds on the work of one text, whatever the file holds: a file whose paths multiply (or
// whose empty arcs loop) stops being analysed at these, and the text gets no analysis. The real
// analysers stay far below them: over the word lists of bench/README.md no text took more than
// 1,800 steps of work (arcs followed, paths looked at, outputs spelt), kept 58 paths alive,
// 304 outputs, or 672 bytes of analyses.
inline constexpr std::size_t kMaxTextChars = 1024;         // characters of a text analysed
inline constexpr std::size_t kMaxLivePaths = 1024;         // paths alive after one character
inline constexpr std::size_t kMaxOutputs = 1 << 14;        // output symbols of one word's paths
inline constexpr std::size_t kMaxWork = 1 << 17;           // steps of work for one text
inline constexpr std::size_t kMaxAnalysisBytes = 1024;     // a longer analysis is left out
inline constexpr std::size_t kMaxAnalysesBytes = 1 << 16;  // analyses kept for one text

// The tokens of `cp1252Text` with their analyses (Windows-1252); nothing when a bound is
// reached.
std::optional<std::vector<Token>> AnalyseInPlace(const AnalysisView& view,
                                                 std::string_view cp1252Text);

}  // namespace lx::morph
