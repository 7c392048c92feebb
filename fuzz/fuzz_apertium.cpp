// libFuzzer target over the Apertium reader (the AT&T text of a bilingual transducer): the
// first byte says which side is the headword, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/lxdict/apertium.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    if (size == 0) {
        return 0;
    }
    const std::string path = folder.Write("pair.att", lxfuzz::Text(data + 1, size - 1));
    std::vector<lxdict::SourceEntry> entries;
    lxdict::ApertiumStats stats;
    // A small path bound: a transducer that enumerates without end is cut early.
    lxdict::ReadApertiumAttStats(path, (data[0] & 1) != 0, entries, &stats, 5000);
    return 0;
}
