// Definitions read by offset from a plain or compressed data file.
#include "tools/lxdict/dictdata.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "tools/lxdict/inputfile.h"

namespace lxdict {
namespace {

// The uncompressed data as a window sliding forward: the bytes from start on, read as needed.
class ForwardData {
  public:
    explicit ForwardData(gzFile f) : f_(f) {}
    // Makes [offset, offset + length) readable; false at the end of the data or on an error
    // (then Broken() is true). Offsets never go back past the window's start.
    bool Reach(std::uint64_t offset, std::uint32_t length) {
        if (offset >= start_ + window_.size()) {
            const std::uint64_t skip = offset - start_ - window_.size();
            start_ += window_.size();
            window_.clear();
            if (!Skip(skip)) {
                return false;
            }
        } else {
            window_.erase(0, static_cast<std::size_t>(offset - start_));
            start_ = offset;
        }
        while (window_.size() < length) {
            if (!More(length - window_.size())) {
                return false;
            }
        }
        return true;
    }
    std::string_view At(std::uint64_t offset, std::uint32_t length) const {
        return std::string_view(window_).substr(static_cast<std::size_t>(offset - start_), length);
    }
    bool Broken() const {
        int err = Z_OK;
        gzerror(f_, &err);
        return broken_ || (err != Z_OK && err != Z_STREAM_END);
    }

  private:
    bool More(std::size_t want) {
        char buffer[65536];
        const int n = gzread(f_, buffer, static_cast<unsigned>(std::min(sizeof buffer, want)));
        broken_ = n < 0;
        if (n <= 0) {
            return false;
        }
        window_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    bool Skip(std::uint64_t n) {
        char buffer[65536];
        while (n > 0) {
            const int got = gzread(
                f_, buffer, static_cast<unsigned>(std::min<std::uint64_t>(sizeof buffer, n)));
            broken_ = got < 0;
            if (got <= 0) {
                return false;
            }
            n -= static_cast<std::uint64_t>(got);
            start_ += static_cast<std::uint64_t>(got);
        }
        return true;
    }
    gzFile f_;
    std::uint64_t start_ = 0;
    std::string window_;
    bool broken_ = false;
};

}  // namespace

DataSpansResult ReadDataSpans(const std::string& path, const std::vector<DataSpan>& spans,
                              const std::function<void(std::size_t, std::string_view)>& each) {
    DataSpansResult r;
    // The data file is opened by name: a pipe or a directory would wait or fail obscurely.
    if (const std::string why = WhyNotAFile(path); !why.empty()) {
        return {false, path + ": " + why};
    }
    std::unique_ptr<gzFile_s, int (*)(gzFile)> f(gzopen(path.c_str(), "rb"), gzclose);
    if (!f) {
        return {false, path + ": cannot be read"};
    }
    gzbuffer(f.get(), 1 << 17);
    std::vector<std::uint32_t> order(spans.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return spans[a].offset < spans[b].offset;
    });
    ForwardData data(f.get());
    for (const std::uint32_t i : order) {
        const DataSpan& s = spans[i];
        if (s.length > kMaxDefinitionBytes) {
            return {false,
                    "a definition of " + std::to_string(s.length) + " bytes, more than the " +
                        std::to_string(kMaxDefinitionBytes >> 20) + " MiB this tool reads",
                    i};
        }
        if (!data.Reach(s.offset, s.length)) {
            if (data.Broken()) {
                return {false, path + ": cannot be read or decompressed"};
            }
            return {false, "definition lies past the end of " + path, i};
        }
        each(i, data.At(s.offset, s.length));
    }
    if (data.Broken()) {
        return {false, path + ": cannot be read or decompressed"};
    }
    return r;
}

}  // namespace lxdict
