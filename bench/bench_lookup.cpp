// Look-up cost on generated dictionaries of 1,000 to 1,000,000 entries, plain and coded, for
// words in the dictionary and words not in it: the engine (search, window and the match's
// translations; a move by seven entries) against two baselines of the same search over the
// same file, one pread per field and a memory map (the floor), each plain and coded.
//
// Two situations: many look-ups in one process (BM_*Lookup), and the first look-up of a
// process (BM_*FirstLookup: the file opened, its header (and code tree) read, one look-up,
// the file closed again). BM_DialogWork replays the dialog calls of one look-up (lists emptied
// and filled, selections, result text, focus, default button) without the file, so that the
// engine's own share is the difference.
//
// Counters per look-up: bytes the stream fetched, its calls of _llseek/_lread, and the
// process's peak resident memory.
//
// Run: ./dev.sh bench, or build/default/bench/bench_lookup [--benchmark_filter=REGEX]. The
// dictionaries are made in a private temporary folder, removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/format.h"
#include "resources/resource.h"
#include "tests/support/dictionaries.h"
#include "tests/support/engine_harness.h"

namespace {

std::string Headword(std::int64_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "hitz%07lld", static_cast<long long>(n));
    return buf;
}

// The word looked up: a headword, or one that sorts right after it and is not in the file.
std::string SearchWord(std::int64_t n, bool missing) {
    return missing ? Headword(n) + "x" : Headword(n);
}

lxtest::TempDir& Folder() {
    static lxtest::TempDir folder("lexaro-bench");  // removed with its files at the end
    return folder;
}

// The dictionary file for a size and kind, made once in a child process so that making it
// adds nothing to the peak memory measured here.
std::string DictionaryFile(std::int64_t count, bool coded) {
    const std::string path =
        Folder().path() + "/" + std::to_string(count) + (coded ? "-coded" : "-plain") + ".dic";
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        return path;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<lxdict::Entry> entries;
        entries.reserve(static_cast<std::size_t>(count));
        for (std::int64_t n = 0; n < count; ++n) {
            entries.push_back(
                {Headword(n),
                 {"itzulpen" + std::to_string(n % 977), "beste", "hitz" + std::to_string(n % 31)}});
        }
        std::string bytes;
        std::string error;
        lxtest::EncodeDictionary(entries, coded, false, bytes, error);
        FILE* f = std::fopen(path.c_str(), "wbx");  // the folder is ours: nobody else's name
        const bool ok =
            f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f != nullptr) {
            std::fclose(f);
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return path;
}

double PeakMemoryKb() {
    struct rusage ru;
    ::getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss);
}

// Cheap, repeatable choice of words: every look-up a different one.
std::int64_t NextWord(std::uint64_t& state, std::int64_t count) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(count));
}

// The layer and its dialog, made once, removed before the process ends (with its folder).
lxtest::EngineHarness* g_harness = nullptr;

lxtest::EngineHarness& Engine(const std::string& path) {
    if (g_harness == nullptr) {
        g_harness = new lxtest::EngineHarness();
    }
    g_harness->UsePath(0, path);
    return *g_harness;
}

void SetCounters(benchmark::State& state, const StreamCounters& before, const std::string& per) {
    const StreamCounters after = GetStreamCounters();
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes/" + per] = static_cast<double>(after.lBytesRead - before.lBytesRead) / n;
    state.counters["file_calls/" + per] =
        static_cast<double>(after.lSystemCalls - before.lSystemCalls) / n;
    state.counters["peak_kb"] = PeakMemoryKb();
}

void LookUp(const std::string& word) {
    std::memcpy(szSearchText, word.c_str(), word.size() + 1);
    SearchDictionary(0);
}

void BM_EngineLookup(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const bool coded = state.range(1) != 0;
    const bool missing = state.range(2) != 0;
    lxtest::EngineHarness& engine = Engine(DictionaryFile(count, coded));
    engine.Search(0, Headword(0));  // opens the file: header and tree once
    std::uint64_t seed = 42;
    const StreamCounters before = GetStreamCounters();
    for (auto _ : state) {
        LookUp(SearchWord(NextWord(seed, count), missing));
    }
    SetCounters(state, before, "lookup");
}

void BM_EngineFirstLookup(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const bool coded = state.range(1) != 0;
    const bool missing = state.range(2) != 0;
    const std::string path = DictionaryFile(count, coded);
    Engine(path);
    std::uint64_t seed = 42;
    const StreamCounters before = GetStreamCounters();
    for (auto _ : state) {
        ResetDictionarySlot(0);  // closes the file and forgets everything read from it
        LookUp(SearchWord(NextWord(seed, count), missing));
    }
    ResetDictionarySlot(0);
    SetCounters(state, before, "lookup");
}

void BM_EngineMove(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const bool coded = state.range(1) != 0;
    lxtest::EngineHarness& engine = Engine(DictionaryFile(count, coded));
    engine.Search(0, Headword(count / 2));
    const StreamCounters before = GetStreamCounters();
    for (auto _ : state) {
        // Paging on through the dictionary, as a user holding Page Down; back to the start
        // at its end.
        if (lWindowEnd >= count - 1) {
            lWindowStart = -kWindowMove;
        }
        PageForward(TRUE);
    }
    SetCounters(state, before, "move");
}

// What a look-up asks of the dialog, as SearchDictionary asks it, with the rows and items of
// a real look-up: for a word found, the lists filled, both selections, the result text, the OK
// button and the focus given to the headwords and then the translations; for a word missing,
// the rows only, an empty result and the focus to the headwords.
void BM_DialogWork(benchmark::State& state) {
    const bool missing = state.range(0) != 0;
    lxtest::EngineHarness& engine = Engine(DictionaryFile(1000, false));
    engine.Search(0, SearchWord(500, missing));
    const std::vector<std::string> rows = engine.Rows();
    const std::vector<std::string> items = engine.Translations();
    const int selected = engine.Selected();
    HWND hHeadwords = GetDlgItem(hMainDlg, IDC_HEADWORDS);
    HWND hTranslations = GetDlgItem(hMainDlg, IDC_TRANSLATIONS);
    for (auto _ : state) {
        HCURSOR hPrevious = BeginWait();
        SendMessage(hHeadwords, LB_RESETCONTENT, 0, 0);
        for (const std::string& row : rows) {
            SendMessage(hHeadwords, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
        }
        if (missing) {
            SetDlgItemText(hMainDlg, IDC_RESULTTEXT, "");
            SendMessage(hTranslations, LB_RESETCONTENT, 0, 0);
            SetFocus(hHeadwords);
            EndWait(hPrevious);
            continue;
        }
        SendMessage(hHeadwords, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        HCURSOR hInner = BeginWait();
        SendMessage(hTranslations, LB_RESETCONTENT, 0, 0);
        for (const std::string& item : items) {
            SendMessage(hTranslations, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
        SetDlgItemText(hMainDlg, IDC_RESULTTEXT, items.empty() ? "" : items[0].c_str());
        SendMessage(hTranslations, LB_SETCURSEL, 0, 0);
        UpdateOkButton();
        EndWait(hInner);
        SetFocus(hHeadwords);
        SetFocus(hTranslations);
        EndWait(hPrevious);
    }
    state.counters["peak_kb"] = PeakMemoryKb();
}

// ---------------------------------------------------------------------------------------------
// Baselines: the same look-up straight on the file, each field fetched on its own.
// ---------------------------------------------------------------------------------------------
class FileView {
  public:
    virtual ~FileView() = default;
    // Up to size bytes at an offset; the number fetched.
    virtual std::size_t Fetch(std::int64_t at, unsigned char* out, std::size_t size) = 0;
    std::int32_t Long(std::int64_t at) {
        unsigned char b[4];
        if (Fetch(at, b, 4) != 4) {
            return -1;
        }
        return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                         (static_cast<std::uint32_t>(b[3]) << 24));
    }
    std::uint64_t nCalls = 0;
};

class PreadView : public FileView {
  public:
    explicit PreadView(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {}
    ~PreadView() override { ::close(fd_); }
    std::size_t Fetch(std::int64_t at, unsigned char* out, std::size_t size) override {
        ++nCalls;
        const ssize_t n = ::pread(fd_, out, size, at);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }

  private:
    int fd_;
};

class MmapView : public FileView {
  public:
    explicit MmapView(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct stat st;
        ::fstat(fd, &st);
        size_ = static_cast<std::size_t>(st.st_size);
        base_ = static_cast<const unsigned char*>(
            ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0));
        ::close(fd);
    }
    ~MmapView() override { ::munmap(const_cast<unsigned char*>(base_), size_); }
    std::size_t Fetch(std::int64_t at, unsigned char* out, std::size_t size) override {
        if (at < 0 || static_cast<std::size_t>(at) >= size_) {
            return 0;
        }
        const std::size_t n = std::min(size, size_ - static_cast<std::size_t>(at));
        std::memcpy(out, base_ + at, n);
        return n;
    }

    // The bytes from an offset to the file's end, in place; null outside the file.
    const unsigned char* At(std::int64_t at, std::size_t* avail) const {
        if (at < 0 || static_cast<std::size_t>(at) >= size_) {
            *avail = 0;
            return nullptr;
        }
        *avail = size_ - static_cast<std::size_t>(at);
        return base_ + at;
    }

  private:
    const unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
};

// The file's header and, for a coded file, its code tree as a flat table.
struct Layout {
    std::int32_t count = 0;
    std::int64_t index = 64;
    bool coded = false;
    struct Node {
        int child[2];  // -1 for a leaf
        unsigned char symbol;
    };
    std::vector<Node> tree;
};

// Bits over fetched bytes, most significant first.
struct Bits {
    const unsigned char* p;
    std::size_t size;
    std::size_t bit = 0;
    int Next() {
        if (bit / 8 >= size) {
            return -1;
        }
        const int b = (p[bit / 8] >> (7 - bit % 8)) & 1;
        ++bit;
        return b;
    }
};

int ReadNode(Bits& bits, Layout& l) {
    const int self = static_cast<int>(l.tree.size());
    l.tree.push_back({{-1, -1}, 0});
    if (bits.Next() == 1) {
        const int zero = ReadNode(bits, l);
        const int one = ReadNode(bits, l);
        l.tree[static_cast<std::size_t>(self)].child[0] = zero;
        l.tree[static_cast<std::size_t>(self)].child[1] = one;
        return self;
    }
    int symbol = 0;
    for (int i = 0; i < 8; ++i) {
        symbol = (symbol << 1) | std::max(0, bits.Next());
    }
    l.tree[static_cast<std::size_t>(self)].symbol = static_cast<unsigned char>(symbol);
    return self;
}

Layout ReadLayout(FileView& f) {
    unsigned char header[kHeaderSize] = {};
    f.Fetch(0, header, sizeof header);
    Layout l;
    l.coded = ReadLittleEndian16(header + kCodedOffset) != 0;
    l.count = ReadLittleEndian32(header + kCountOffset);
    if (l.coded) {
        unsigned char tree[1024];
        Bits bits{tree, f.Fetch(kHeaderSize, tree, sizeof tree)};
        ReadNode(bits, l);
        l.index = kHeaderSize + static_cast<std::int64_t>((bits.bit + 7) / 8);
    }
    return l;
}

// Decodes symbols into text until the terminator (kept out); returns the bits used.
std::size_t Decode(const Layout& l, Bits bits, char* text, std::size_t size, int terminator) {
    std::size_t n = 0;
    while (n + 1 < size) {
        int node = 0;
        while (l.tree[static_cast<std::size_t>(node)].child[0] >= 0) {
            const int b = bits.Next();
            if (b < 0) {
                text[n] = '\0';
                return bits.bit;
            }
            node = l.tree[static_cast<std::size_t>(node)].child[b];
        }
        const unsigned char symbol = l.tree[static_cast<std::size_t>(node)].symbol;
        if (symbol == terminator) {
            break;
        }
        text[n++] = static_cast<char>(symbol);
    }
    text[n] = '\0';
    return bits.bit;
}

std::int64_t EntryOffset(FileView& f, const Layout& l, std::int32_t index) {
    return f.Long(l.index + 4 * static_cast<std::int64_t>(index));
}

// The headword of an entry; for a coded entry, the bits it used through *used.
void Headline(FileView& f, const Layout& l, std::int32_t index, char* text,
              std::size_t* used = nullptr) {
    unsigned char raw[80];
    const std::size_t n = f.Fetch(EntryOffset(f, l, index), raw, sizeof raw);
    if (l.coded) {
        const std::size_t bits = Decode(l, Bits{raw, n}, text, kTextSize, 0x0A);
        if (used != nullptr) {
            *used = bits;
        }
        return;
    }
    const auto* nl = static_cast<const unsigned char*>(std::memchr(raw, '\n', n));
    const std::size_t len = nl != nullptr ? static_cast<std::size_t>(nl - raw) : n;
    std::memcpy(text, raw, std::min<std::size_t>(len, kTextSize - 1));
    text[std::min<std::size_t>(len, kTextSize - 1)] = '\0';
    if (used != nullptr) {
        *used = 8 * (len + 1);
    }
}

std::int32_t BaselineLookup(FileView& f, const Layout& l, const char* word) {
    char text[kTextSize];
    std::int32_t lo = 0;
    std::int32_t hi = l.count - 1;
    while (lo + 1 < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        Headline(f, l, mid, text);
        if (CompareSimple(word, text) > 0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    Headline(f, l, hi, text);
    const std::int32_t start = std::max(0, std::min(hi - 4, l.count - 15));
    for (std::int32_t e = start; e < std::min(start + 15, l.count); ++e) {
        Headline(f, l, e, text);
    }
    // The translations of the entry found: the rest of its entry.
    static unsigned char raw[8192];
    static char items[8192];
    std::size_t used = 0;
    Headline(f, l, hi, text, &used);
    const std::int64_t at = EntryOffset(f, l, hi);
    const std::size_t n = f.Fetch(at, raw, sizeof raw);
    if (l.coded) {
        Bits bits{raw, n};
        bits.bit = used;
        Decode(l, bits, items, sizeof items, 0x0A);
    } else {
        const std::size_t from = std::min(n, used / 8);
        const auto* end = static_cast<const unsigned char*>(std::memchr(raw + from, 0, n - from));
        const std::size_t len = end != nullptr ? static_cast<std::size_t>(end - raw) - from : 0;
        std::memcpy(items, raw + from, len);
        items[len] = '\0';
    }
    benchmark::DoNotOptimize(items);
    return hi;
}

// ---------------------------------------------------------------------------------------------
// The strict floor: the same search on the map with nothing copied. A plain headword is
// compared where it lies, up to its line end; a coded one is decoded straight from the map.
// ---------------------------------------------------------------------------------------------

// CompareSimple of word against the headword at p (n bytes at most, ended by a line end).
int CompareInPlace(const char* word, const unsigned char* p, std::size_t n) {
    constexpr unsigned char kSkip = 0x20;
    const auto* a = reinterpret_cast<const unsigned char*>(word);
    std::size_t i = 0;
    for (;;) {
        while (CollationKeyTable[*a] == kSkip) {
            ++a;
        }
        while (i < n && p[i] != '\n' && CollationKeyTable[p[i]] == kSkip) {
            ++i;
        }
        const int kb = i < n && p[i] != '\n' ? CollationKeyTable[p[i]] : 0;
        const int d = CollationKeyTable[*a] - kb;
        if (d != 0 || *a == '\0') {
            return d;
        }
        ++a;
        ++i;
    }
}

// The entry's text in place and how many bytes of the file follow it.
const unsigned char* EntryInPlace(const MmapView& f, const Layout& l, std::int32_t index,
                                  std::size_t* avail) {
    std::size_t slotBytes = 0;
    const unsigned char* slot = f.At(l.index + 4 * static_cast<std::int64_t>(index), &slotBytes);
    if (slot == nullptr || slotBytes < 4) {
        *avail = 0;
        return nullptr;
    }
    const std::int32_t at = static_cast<std::int32_t>(slot[0] | (slot[1] << 8) | (slot[2] << 16) |
                                                      (static_cast<std::uint32_t>(slot[3]) << 24));
    return f.At(at, avail);
}

int CompareEntry(const MmapView& f, const Layout& l, std::int32_t index, const char* word) {
    std::size_t n = 0;
    const unsigned char* p = EntryInPlace(f, l, index, &n);
    if (!l.coded) {
        return CompareInPlace(word, p, std::min<std::size_t>(n, kTextSize));
    }
    char text[kTextSize];
    Decode(l, Bits{p, n}, text, kTextSize, 0x0A);
    return CompareSimple(word, text);
}

std::int32_t StrictLookup(const MmapView& f, const Layout& l, const char* word) {
    std::int32_t lo = 0;
    std::int32_t hi = l.count - 1;
    while (lo + 1 < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (CompareEntry(f, l, mid, word) > 0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    // The window's rows and the match's translations, read where they lie.
    const std::int32_t start = std::max(0, std::min(hi - 4, l.count - 15));
    std::size_t sum = 0;
    for (std::int32_t e = start; e < std::min(start + 15, l.count); ++e) {
        std::size_t n = 0;
        const unsigned char* p = EntryInPlace(f, l, e, &n);
        if (l.coded) {
            char text[kTextSize];
            Decode(l, Bits{p, n}, text, kTextSize, 0x0A);
            sum += static_cast<unsigned char>(text[0]);
        } else if (p != nullptr) {
            sum += *p;
        }
    }
    std::size_t n = 0;
    const unsigned char* p = EntryInPlace(f, l, hi, &n);
    if (l.coded) {
        static char items[8192];
        Bits bits{p, n};
        char text[kTextSize];
        bits.bit = Decode(l, bits, text, kTextSize, 0x0A);
        Decode(l, bits, items, sizeof items, 0x0A);
        benchmark::DoNotOptimize(items);
    } else if (p != nullptr) {
        const void* end = std::memchr(p, 0, n);
        benchmark::DoNotOptimize(end);
    }
    benchmark::DoNotOptimize(sum);
    return hi;
}

void BM_StrictLookup(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const bool coded = state.range(1) != 0;
    const bool missing = state.range(2) != 0;
    MmapView view(DictionaryFile(count, coded));
    const Layout layout = ReadLayout(view);
    std::uint64_t seed = 42;
    for (auto _ : state) {
        const std::string word = SearchWord(NextWord(seed, count), missing);
        benchmark::DoNotOptimize(StrictLookup(view, layout, word.c_str()));
    }
    state.counters["peak_kb"] = PeakMemoryKb();
}

template <class View>
void BM_Baseline(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const bool coded = state.range(1) != 0;
    const bool missing = state.range(2) != 0;
    View view(DictionaryFile(count, coded));
    const Layout layout = ReadLayout(view);
    std::uint64_t seed = 42;
    view.nCalls = 0;
    for (auto _ : state) {
        const std::string word = SearchWord(NextWord(seed, count), missing);
        benchmark::DoNotOptimize(BaselineLookup(view, layout, word.c_str()));
    }
    state.counters["file_calls/lookup"] =
        static_cast<double>(view.nCalls) / static_cast<double>(state.iterations());
    state.counters["peak_kb"] = PeakMemoryKb();
}

template <class View>
void BM_BaselineFirst(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const bool coded = state.range(1) != 0;
    const bool missing = state.range(2) != 0;
    const std::string path = DictionaryFile(count, coded);
    std::uint64_t seed = 42;
    for (auto _ : state) {
        View view(path);
        const Layout layout = ReadLayout(view);
        const std::string word = SearchWord(NextWord(seed, count), missing);
        benchmark::DoNotOptimize(BaselineLookup(view, layout, word.c_str()));
    }
    state.counters["peak_kb"] = PeakMemoryKb();
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t count : {1000, 100000, 1000000}) {
        for (int coded : {0, 1}) {
            for (int missing : {0, 1}) {
                b->Args({count, coded, missing});
            }
        }
    }
    b->ArgNames({"entries", "coded", "missing"});
}

void LargeOnly(benchmark::internal::Benchmark* b) {
    for (int coded : {0, 1}) {
        for (int missing : {0, 1}) {
            b->Args({1000000, coded, missing});
        }
    }
    b->ArgNames({"entries", "coded", "missing"});
}

void MoveSizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t count : {1000, 100000, 1000000}) {
        for (int coded : {0, 1}) {
            b->Args({count, coded});
        }
    }
    b->ArgNames({"entries", "coded"});
}

BENCHMARK(BM_EngineLookup)->Apply(Sizes);
BENCHMARK(BM_Baseline<MmapView>)->Name("BM_MmapLookup")->Apply(Sizes);
BENCHMARK(BM_StrictLookup)->Apply(Sizes);
BENCHMARK(BM_Baseline<PreadView>)->Name("BM_PreadLookup")->Apply(Sizes);
BENCHMARK(BM_EngineFirstLookup)->Apply(LargeOnly);
BENCHMARK(BM_BaselineFirst<MmapView>)->Name("BM_MmapFirstLookup")->Apply(LargeOnly);
BENCHMARK(BM_BaselineFirst<PreadView>)->Name("BM_PreadFirstLookup")->Apply(LargeOnly);
BENCHMARK(BM_EngineMove)->Apply(MoveSizes);
BENCHMARK(BM_DialogWork)->ArgName("missing")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_harness;  // the layer's dialog and the harness's folder, before the statics go
    return 0;
}
