// Each slot's analyser: Apertium's morphological analyser of the dictionary's headword
// language, which turns an inflected search text into the dictionary forms the look-up tries
// when the text itself is not a headword. Named by the configuration, loaded at first use.
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "morph/morph.h"
#include "platform/exchange/cp1252.h"

// ---------------------------------------------------------------------------------------------
// AppState: the analysers.
// ---------------------------------------------------------------------------------------------
namespace {
lx::morph::LazyTransducer aAnalysers[kSlotCount];  // per slot; path empty for none
}  // namespace

void SetSlotAnalyser(int slot, const char* szPath) {
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    const std::string path = lx::Cp1252ToUtf8(szPath != nullptr ? szPath : "");
    if (path == aAnalysers[slot].path) {
        return;  // named again (the buttons configured anew): what was loaded stays
    }
    aAnalysers[slot] = lx::morph::LazyTransducer{path, lx::morph::Mode::Analysis};
}

BOOL SlotHasAnalyser(int slot) {
    return slot >= 0 && slot < kSlotCount && !aAnalysers[slot].path.empty();
}

int AnalyseSearchText(int slot, const char* szText, char aszLemmas[][kTextSize], int nMax) {
    if (!SlotHasAnalyser(slot)) {
        return 0;
    }
    lx::morph::Transducer* analyser = lx::morph::Get(aAnalysers[slot]);
    if (analyser == nullptr) {
        return 0;  // missing or unreadable: as if none were named
    }
    int n = 0;
    for (const std::string& lemma : lx::morph::Lemmas(*analyser, szText)) {
        // A lemma longer than a headword can be is no headword.
        if (n < nMax && lemma.size() < kTextSize) {
            std::memcpy(aszLemmas[n], lemma.c_str(), lemma.size() + 1);
            ++n;
        }
    }
    return n;
}

void FreeAnalysers() {
    for (lx::morph::LazyTransducer& lazy : aAnalysers) {
        lazy = lx::morph::LazyTransducer{};
    }
}
