// libFuzzer target over the look-up through an analysis: the input is a byte of choices, a
// search text up to a NUL, then an analysis file (morph/analysis_format.h), named as the slot's
// analyser. The dictionary is a small fixed one, plain or coded with the digraph collation (bit
// 0 of the first byte); a text that is no headword is looked up by its lemmas, and the lemma
// that the look-up says it showed must be the headword selected.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/dictionaries.h"
#include "tests/support/engine_harness.h"

namespace {

constexpr int kPlainSlot = 1;
constexpr int kCodedSlot = 3;
constexpr std::size_t kMaxText = 60;

std::vector<lxdict::Entry> Entries() {
    std::vector<lxdict::Entry> entries = lxtest::NumberedEntries(40);
    for (const char* headword :
         {"aita", "etxe", "gizon", "musu eman", "ur", "txakur", "zuhaitz", "hau", "eman", "ama"}) {
        entries.push_back({headword, {std::string(headword) + " itzulpena"}});
    }
    return entries;
}

struct Program {
    lxtest::EngineHarness harness;
    std::string analyser = harness.dir().path() + "/ANALYSER.LXA";
    Program() {
        const std::vector<lxdict::Entry> entries = Entries();
        harness.UseBytes(kPlainSlot, lxtest::MakeDictionary(entries, false, false), "plain.dic");
        harness.UseBytes(kCodedSlot, lxtest::MakeDictionary(entries, true, true), "coded.dic");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program* program = new Program();
    if (size < 2) {
        return 0;
    }
    const auto* text = reinterpret_cast<const char*>(data) + 1;
    const auto* end = static_cast<const char*>(std::memchr(text, 0, std::min(size - 1, kMaxText)));
    if (end == nullptr) {
        return 0;
    }
    const int slot = (data[0] & 1) != 0 ? kCodedSlot : kPlainSlot;
    program->harness.dir().Write("ANALYSER.LXA",
                                 std::string(end + 1, reinterpret_cast<const char*>(data) + size));
    SetSlotAnalyser(slot, nullptr);  // the last input's analyser is forgotten, this one loaded
    SetSlotAnalyser(slot, program->analyser.c_str());
    program->harness.Search(slot, std::string(text, end));
    if (szLemmaUsed[0] != '\0') {
        const std::vector<std::string> rows = program->harness.Rows();
        const int selected = program->harness.Selected();
        const auto compare = (data[0] & 1) != 0 ? CompareDigraph : CompareSimple;
        if (selected < 0 || selected >= static_cast<int>(rows.size()) ||
            compare(szLemmaUsed, rows[static_cast<std::size_t>(selected)].c_str()) != 0) {
            __builtin_trap();  // the lemma said to be shown is not the headword selected
        }
    }
    return 0;
}
