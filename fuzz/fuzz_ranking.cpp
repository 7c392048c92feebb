// libFuzzer target over the order file and the merged entries of `lxdict build --order` and
// `--extra`: the first byte says which side is the headword and how the extra entries merge,
// the rest is the order file, a NUL, the bilingual data's text, a NUL, the extra TSV file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/lxdict/apertium.h"
#include "tools/lxdict/ranking.h"

namespace {

// The part of text up to the next NUL, and text after it.
std::string Take(std::string& text) {
    const std::size_t nul = text.find('\0');
    std::string part = text.substr(0, nul);
    text = nul == std::string::npos ? std::string() : text.substr(nul + 1);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    if (size == 0) {
        return 0;
    }
    std::string rest = lxfuzz::Text(data + 1, size - 1);
    const std::string order = folder.Write("pair.order", Take(rest));
    const std::string att = folder.Write("pair.att", Take(rest));
    const std::string extra = folder.Write("pair.extra", rest);

    lxdict::TranslationWeights weights;
    const bool bWeights = lxdict::ReadTranslationWeights(order, weights).ok;
    lxdict::ApertiumReadOptions options;
    options.invert = (data[0] & 1) != 0;
    options.weights = bWeights ? &weights : nullptr;
    options.nMaxPaths = 5000;  // a transducer that enumerates without end is cut early
    std::vector<lxdict::SourceEntry> entries;
    lxdict::ReadApertiumAttWith(att, options, entries, nullptr);

    lxdict::ExtraOptions merge;
    merge.maxItems = 1 + (data[0] >> 4);
    merge.weights = options.weights;
    merge.invert = options.invert;
    merge.which = static_cast<lxdict::ExtraHeadwords>((data[0] >> 1) % 3);
    lxdict::ExtraStats stats;
    lxdict::MergeExtraEntries(extra, merge, entries, stats);
    return 0;
}
