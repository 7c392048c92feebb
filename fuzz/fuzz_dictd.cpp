// libFuzzer target over the dict-server reader: the input is NAME.index, a NUL, then the
// definitions, kept as NAME.dict.dz when they start as a gzip stream and as NAME.dict if not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/lxdict/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    const std::string input = lxfuzz::Text(data, size);
    const std::size_t nul = input.find('\0');
    const std::string index = input.substr(0, nul);
    const std::string defs = nul == std::string::npos ? "" : input.substr(nul + 1);
    const bool gzip = defs.rfind("\x1f\x8b", 0) == 0;
    std::remove((folder.path() + (gzip ? "/db.dict" : "/db.dict.dz")).c_str());
    folder.Write(gzip ? "db.dict.dz" : "db.dict", defs);
    std::vector<lxdict::SourceEntry> entries;
    lxdict::DictdStats stats;
    lxdict::ReadDictd(folder.Write("db.index", index), entries, &stats);
    return 0;
}
