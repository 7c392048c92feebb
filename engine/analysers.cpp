// Each slot's analyser: Apertium's morphological analyser of the dictionary's headword
// language, which turns an inflected search text into the dictionary forms the look-up tries
// when the text itself is not a headword. Named by the configuration, loaded at first use.
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "morph/morph.h"
#include "morph/stems.h"
#include "platform/exchange/cp1252.h"

// ---------------------------------------------------------------------------------------------
// AppState: the analysers.
// ---------------------------------------------------------------------------------------------
namespace {
lx::morph::LazyTransducer aAnalysers[kSlotCount];  // per slot; path empty for none
lx::morph::LazyStemmer aStemmers[kSlotCount];      // per slot; dicPath empty for none
}  // namespace

BOOL bLemmaFromStem = FALSE;
BOOL bStemsWanted = TRUE;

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

void SetSlotStemmer(int slot, const char* szDicPath) {
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    const std::string path = lx::Cp1252ToUtf8(szDicPath != nullptr ? szDicPath : "");
    if (path == aStemmers[slot].dicPath) {
        return;  // named again: a running helper stays
    }
    aStemmers[slot] = lx::morph::LazyStemmer{};
    aStemmers[slot].dicPath = path;
}

BOOL SlotHasStemmer(int slot) {
    return slot >= 0 && slot < kSlotCount && !aStemmers[slot].dicPath.empty();
}

int StemSearchText(int slot, const char* szText, char aszStems[][kTextSize], int nMax) {
    if (!SlotHasStemmer(slot)) {
        return 0;
    }
    int n = 0;
    for (const std::string& stem : lx::morph::Stems(aStemmers[slot], szText)) {
        if (n < nMax && stem.size() < kTextSize) {
            std::memcpy(aszStems[n], stem.c_str(), stem.size() + 1);
            ++n;
        }
    }
    return n;
}

void FreeAnalysers() {
    for (lx::morph::LazyTransducer& lazy : aAnalysers) {
        lazy = lx::morph::LazyTransducer{};
    }
    for (lx::morph::LazyStemmer& stemmer : aStemmers) {
        stemmer = lx::morph::LazyStemmer{};
    }
}
