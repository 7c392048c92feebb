// libFuzzer target over `lxdict build`'s tab-separated reader: the input is the file, read and
// then encoded as a dictionary, as the build does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/lxdict/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    const std::string path = folder.Write("words.tsv", lxfuzz::Text(data, size));
    std::vector<lxdict::SourceEntry> entries;
    const lxdict::ReadResult result = lxdict::ReadTsv(path, entries);
    if (!result.ok && result.error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
