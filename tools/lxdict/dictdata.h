// The data files of dict-server and StarDict databases (NAME.dict, or NAME.dict.dz compressed
// with dictzip): definitions found by offset and length in an index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lxdict {

// Where one definition lies in the uncompressed data.
struct DataSpan {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

// The longest definition read: far above any real one, so that a damaged length cannot make
// the reader hold a whole inflated file for one entry.
inline constexpr std::uint32_t kMaxDefinitionBytes = std::uint32_t{16} << 20;

struct DataSpansResult {
    bool ok = true;
    std::string error;                       // when !ok
    std::size_t nPastEnd = std::size_t(-1);  // the span that lies past the end, when one does
};

// Hands every span's text to each(number in spans, text), in the order of their offsets: the
// file (plain or gzip, dictzip included) is read once from the front and only as far as the
// furthest span, holding no more than one definition, however the index orders its entries.
DataSpansResult ReadDataSpans(const std::string& path, const std::vector<DataSpan>& spans,
                              const std::function<void(std::size_t, std::string_view)>& each);

}  // namespace lxdict
