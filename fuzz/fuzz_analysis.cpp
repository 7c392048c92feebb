// libFuzzer target over the analysis file's reader: the input is an analysis file, read in
// place, and a few texts are analysed with it. Whatever the bytes, the reader must refuse them
// or answer within its bounds, and a token never spells more of the text than it was given.
#include <cstddef>
#include <cstdint>
#include <string>

#include "morph/analysis.h"
#include "morph/analysis_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lx::morph::MemoryBytes bytes(data, size);
    lx::morph::AnalysisView view;
    if (view.Open(bytes, size) != lx::morph::AnalysisFault::None) {
        return 0;
    }
    for (const char* text : {"ab", "AB a.", "etxean gizonak", "x-y z'w 12", "\xC9tx\xADo"}) {
        const auto tokens = lx::morph::AnalyseInPlace(view, text);
        std::size_t spelt = 0;
        for (const lx::morph::Token& t : tokens.value_or(std::vector<lx::morph::Token>{})) {
            spelt += t.surface.size();
        }
        // Tokens are parts of the text, each read once; the line end the analyser is given
        // after the text may be part of the last.
        if (spelt > std::string(text).size() + 1) {
            __builtin_trap();
        }
    }
    return 0;
}
