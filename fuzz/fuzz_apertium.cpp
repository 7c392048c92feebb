// libFuzzer target over the Apertium reader (the AT&T text of a bilingual transducer): the
// first byte says which side is the headword (bit 0) and whether the right sides are spelt by a
// generator (bit 1: a small one that lt-comp made from generator.dix when the target was
// built), the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/lxdict/apertium.h"

namespace {

const lxdict::FormGenerator& Generator() {
    static const lxdict::FormGenerator* generate = [] {
        std::string error;
        auto* g = new lxdict::FormGenerator(
            lxdict::LoadApertiumGenerator(LEXARO_FUZZ_GENERATOR, "", error));
        if (!*g) {
            std::abort();  // the target was built without its generator
        }
        return g;
    }();
    return *generate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    if (size == 0) {
        return 0;
    }
    const std::string path = folder.Write("pair.att", lxfuzz::Text(data + 1, size - 1));
    lxdict::ApertiumReadOptions options;
    options.invert = (data[0] & 1) != 0;
    if ((data[0] & 2) != 0) {
        options.generate = Generator();
    }
    // A small path bound: a transducer that enumerates without end is cut early.
    options.nMaxPaths = 5000;
    std::vector<lxdict::SourceEntry> entries;
    lxdict::ApertiumStats stats;
    const lxdict::ReadResult result = lxdict::ReadApertiumAttWith(path, options, entries, &stats);
    if (!result.ok && (result.error.empty() || !lxfuzz::PrintableMessage(result.error))) {
        __builtin_trap();  // a refusal always says why, in text safe on a terminal
    }
    return 0;
}
