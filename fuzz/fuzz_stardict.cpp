// libFuzzer target over the StarDict reader. The input is a flags byte, then NAME.ifo,
// NAME.idx, the definitions and NAME.syn, parted by the four bytes FF FE FD FC. Flags: bit 0
// stores the definitions compressed (as NAME.dict.dz, gzip as dictzip writes it), bit 1 the
// index as NAME.idx.gz; definitions that already start as a gzip stream are kept as they are.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/lxdict/readers.h"

namespace {

void WriteGzip(const std::string& path, const std::string& bytes) {
    gzFile gz = gzopen(path.c_str(), "wb1");
    gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    const std::string input = lxfuzz::Text(data, size);
    const unsigned flags = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    std::vector<std::string> parts;
    for (std::size_t at = 1; at <= input.size() && parts.size() < 4;) {
        const std::size_t cut = input.find("\xFF\xFE\xFD\xFC", at);
        parts.push_back(input.substr(at, cut == std::string::npos ? std::string::npos : cut - at));
        at = cut == std::string::npos ? input.size() + 1 : cut + 4;
    }
    parts.resize(4);
    const std::string stem = folder.path() + "/d";
    for (const char* ext : {".idx", ".idx.gz", ".dict", ".dict.dz", ".syn"}) {
        std::remove((stem + ext).c_str());
    }
    if ((flags & 2) != 0) {
        WriteGzip(stem + ".idx.gz", parts[1]);
    } else {
        folder.Write("d.idx", parts[1]);
    }
    const bool gzip = parts[2].rfind("\x1f\x8b", 0) == 0;
    if ((flags & 1) != 0 && !gzip) {
        WriteGzip(stem + ".dict.dz", parts[2]);
    } else {
        folder.Write(gzip ? "d.dict.dz" : "d.dict", parts[2]);
    }
    if (!parts[3].empty()) {
        folder.Write("d.syn", parts[3]);
    }
    std::vector<lxdict::SourceEntry> entries;
    lxdict::DictdStats stats;
    lxdict::ReadStardict(folder.Write("d.ifo", parts[0]), entries, &stats);
    return 0;
}
