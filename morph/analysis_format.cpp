// The analysis file's encoder and its checked decoder (layout in analysis_format.h).
#include "morph/analysis_format.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace lx::morph {
namespace {

constexpr std::size_t kStateSize = 16;
constexpr std::size_t kArcSize = 16;

void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

void Set32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

void PutDouble(std::string& out, double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    Put32(out, static_cast<std::uint32_t>(bits));
    Put32(out, static_cast<std::uint32_t>(bits >> 32));
}

// Weights are few (the real data has one, 0): each distinct value is stored once.
struct WeightTable {
    std::map<std::uint64_t, std::uint32_t> indexOf;
    std::vector<double> values;
    std::uint32_t Index(double d) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        auto [it, inserted] = indexOf.try_emplace(bits, static_cast<std::uint32_t>(values.size()));
        if (inserted) {
            values.push_back(d);
        }
        return it->second;
    }
};

// Starts a table: its count and offset go to the header at `slot`.
void BeginRegion(std::string& out, std::size_t slot, std::size_t count) {
    Set32(out, slot, static_cast<std::uint32_t>(count));
    Set32(out, slot + 4, static_cast<std::uint32_t>(out.size()));
}

void PutStatesAndArcs(std::string& out, const AnalysisModel& model, WeightTable& weights) {
    std::size_t nArcs = 0;
    for (const AnalysisModel::State& s : model.states) {
        nArcs += s.arcs.size();
    }
    BeginRegion(out, 40, model.states.size());
    std::uint32_t first = 0;
    for (const AnalysisModel::State& s : model.states) {
        Put32(out, first);
        Put32(out, static_cast<std::uint32_t>(s.arcs.size()));
        Put32(out, s.finalWeight ? weights.Index(*s.finalWeight) : kNotFinal);
        Put32(out, s.section);
        first += static_cast<std::uint32_t>(s.arcs.size());
    }
    BeginRegion(out, 48, nArcs);
    for (const AnalysisModel::State& s : model.states) {
        std::vector<AnalysisModel::Arc> arcs = s.arcs;
        std::stable_sort(arcs.begin(), arcs.end(),
                         [](const auto& a, const auto& b) { return a.input < b.input; });
        for (const AnalysisModel::Arc& a : arcs) {
            Put32(out, static_cast<std::uint32_t>(a.input));
            Put32(out, static_cast<std::uint32_t>(a.output));
            Put32(out, a.target);
            Put32(out, weights.Index(a.weight));
        }
    }
}

// The states renumbered breadth first from the section starts, with the arcs' targets and the
// starts to match: the states every word passes through lie together at the start of the file,
// and a word's states near each other, so a look-up reads few blocks.
AnalysisModel InReadingOrder(const AnalysisModel& model) {
    const std::size_t n = model.states.size();
    constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
    std::vector<std::uint32_t> newOf(n, kUnset);
    std::vector<std::uint32_t> order;
    order.reserve(n);
    auto visit = [&](std::uint32_t s) {
        if (s < n && newOf[s] == kUnset) {
            newOf[s] = static_cast<std::uint32_t>(order.size());
            order.push_back(s);
        }
    };
    for (const AnalysisModel::Section& section : model.sections) {
        visit(section.start);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const AnalysisModel::Arc& arc : model.states[order[i]].arcs) {
            visit(arc.target);
        }
    }
    for (std::uint32_t s = 0; s < n; ++s) {
        visit(s);  // states no start reaches keep a place, at the end
    }
    AnalysisModel out = model;
    for (std::size_t i = 0; i < n; ++i) {
        out.states[i] = model.states[order[i]];
        for (AnalysisModel::Arc& arc : out.states[i].arcs) {
            arc.target = arc.target < n ? newOf[arc.target] : arc.target;
        }
    }
    for (AnalysisModel::Section& section : out.sections) {
        section.start = section.start < n ? newOf[section.start] : section.start;
    }
    return out;
}

}  // namespace

std::string EncodeAnalysis(const AnalysisModel& model) {
    const AnalysisModel ordered = InReadingOrder(model);
    std::string out(kAnalysisHeaderSize, '\0');
    std::memcpy(out.data(), kAnalysisSignature, sizeof kAnalysisSignature);
    Set32(out, 16, kAnalysisVersion);
    std::vector<char32_t> letters = model.letters;
    std::sort(letters.begin(), letters.end());
    BeginRegion(out, 24, letters.size());
    for (char32_t ch : letters) {
        Put32(out, ch);
    }
    BeginRegion(out, 32, ordered.sections.size());
    for (const AnalysisModel::Section& s : ordered.sections) {
        Put32(out, s.start);
        Put32(out, static_cast<std::uint32_t>(s.kind));
    }
    WeightTable weights;
    PutStatesAndArcs(out, ordered, weights);
    BeginRegion(out, 56, weights.values.size());
    for (double d : weights.values) {
        PutDouble(out, d);
    }
    BeginRegion(out, 64, model.tags.size());
    std::uint32_t at = 0;
    for (const std::string& tag : model.tags) {
        Put32(out, at);
        at += static_cast<std::uint32_t>(tag.size());
    }
    Put32(out, at);
    BeginRegion(out, 72, at);
    for (const std::string& tag : model.tags) {
        out += tag;
    }
    Set32(out, 20, static_cast<std::uint32_t>(out.size()));
    return out;
}

const char* DescribeAnalysisFault(AnalysisFault fault) {
    switch (fault) {
        case AnalysisFault::None:
            return "no fault";
        case AnalysisFault::TooShort:
            return "shorter than an analysis file's header";
        case AnalysisFault::Signature:
            return "not an analysis file (no signature)";
        case AnalysisFault::Version:
            return "an analysis file of an unknown version";
        case AnalysisFault::Size:
            return "the file's size is not the one its header gives (cut short or grown)";
        case AnalysisFault::Region:
            return "a table of the file lies outside it";
        default:
            return "no section, or too many";
    }
}

bool MemoryBytes::Read(std::size_t offset, void* out, std::size_t n) {
    if (offset > size_ || n > size_ - offset) {
        return false;
    }
    std::memcpy(out, bytes_ + offset, n);
    return true;
}

// A number the file holds; 0 where it can no longer be read (every use checks what it gets).
std::uint32_t AnalysisView::At(std::size_t offset) const {
    unsigned char p[4] = {0, 0, 0, 0};
    if (!bytes_->Read(offset, p, sizeof p)) {
        return 0;
    }
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

AnalysisFault AnalysisView::Open(AnalysisBytes& bytes, std::size_t size) {
    *this = AnalysisView{};
    char signature[sizeof kAnalysisSignature];
    if (size < kAnalysisHeaderSize || !bytes.Read(0, signature, sizeof signature)) {
        return AnalysisFault::TooShort;
    }
    if (std::memcmp(signature, kAnalysisSignature, sizeof kAnalysisSignature) != 0) {
        return AnalysisFault::Signature;
    }
    bytes_ = &bytes;
    size_ = size;
    if (At(16) != kAnalysisVersion) {
        return AnalysisFault::Version;
    }
    if (At(20) != size) {
        return AnalysisFault::Size;
    }
    // Each table's bytes (count times its element size) must lie inside the file; the sums are
    // 64-bit, so no count can wrap them.
    const struct {
        Region* region;
        std::size_t slot;
        std::uint64_t elementSize;
        std::uint64_t extra;  // elements beyond the count (the tags' end offset)
    } tables[] = {{&letters_, 24, 4, 0},     {&sections_, 32, 8, 0}, {&states_, 40, kStateSize, 0},
                  {&arcs_, 48, kArcSize, 0}, {&weights_, 56, 8, 0},  {&tags_, 64, 4, 1},
                  {&tagText_, 72, 1, 0}};
    for (const auto& t : tables) {
        t.region->count = At(t.slot);
        t.region->offset = At(t.slot + 4);
        const std::uint64_t end =
            t.region->offset + (std::uint64_t{t.region->count} + t.extra) * t.elementSize;
        if (t.region->offset < kAnalysisHeaderSize || end > size) {
            *this = AnalysisView{};
            return AnalysisFault::Region;
        }
    }
    if (sections_.count == 0 || sections_.count > kMaxSections) {
        *this = AnalysisView{};
        return AnalysisFault::Sections;
    }
    nSections_ = sections_.count;
    nStates_ = states_.count;
    return AnalysisFault::None;
}

bool AnalysisView::Section(std::uint32_t i, std::uint32_t& start, SectionKind& kind) const {
    if (i >= sections_.count) {
        return false;
    }
    start = At(sections_.offset + std::size_t{i} * 8);
    const std::uint32_t k = At(sections_.offset + std::size_t{i} * 8 + 4);
    if (start >= nStates_ || k > static_cast<std::uint32_t>(SectionKind::Preblank)) {
        return false;
    }
    kind = static_cast<SectionKind>(k);
    return true;
}

bool AnalysisView::StateField(std::uint32_t state, int field, std::uint32_t& value) const {
    if (state >= states_.count) {
        return false;  // a target or start state that the file does not hold
    }
    value = At(states_.offset + std::size_t{state} * kStateSize + std::size_t(field) * 4);
    return true;
}

bool AnalysisView::StateSection(std::uint32_t state, std::uint32_t& section) const {
    return StateField(state, 3, section) && section < sections_.count;
}

bool AnalysisView::FinalWeight(std::uint32_t state, double& weight) const {
    std::uint32_t index = kNotFinal;
    if (!StateField(state, 2, index) || index >= weights_.count) {
        return false;  // not final, or a weight the file does not hold: not final either
    }
    std::uint64_t bits = At(weights_.offset + std::size_t{index} * 8) |
                         (std::uint64_t{At(weights_.offset + std::size_t{index} * 8 + 4)} << 32);
    std::memcpy(&weight, &bits, sizeof weight);
    return true;
}

bool AnalysisView::ArcsWithInput(std::uint32_t state, std::int32_t input, std::uint32_t& first,
                                 std::uint32_t& end) const {
    std::uint32_t begin = 0;
    std::uint32_t count = 0;
    if (!StateField(state, 0, begin) || !StateField(state, 1, count) || begin > arcs_.count ||
        count > arcs_.count - begin) {
        return false;  // the state's arcs would lie outside the arc table
    }
    // The arcs of a state are ordered by input: a binary search for the first with this input,
    // then for the first after it. A file whose arcs are out of order gives wrong ranges, inside
    // the state's own arcs.
    auto inputAt = [&](std::uint32_t i) {
        return static_cast<std::int32_t>(At(arcs_.offset + std::size_t{i} * kArcSize));
    };
    std::uint32_t lo = begin;
    std::uint32_t hi = begin + count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (inputAt(mid) < input) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    first = lo;
    hi = begin + count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (inputAt(mid) <= input) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    end = lo;
    return true;
}

bool AnalysisView::Arc(std::uint32_t i, AnalysisArc& arc) const {
    if (i >= arcs_.count) {
        return false;
    }
    const std::size_t at = arcs_.offset + std::size_t{i} * kArcSize;
    arc.input = static_cast<std::int32_t>(At(at));
    arc.output = static_cast<std::int32_t>(At(at + 4));
    arc.target = At(at + 8);
    const std::uint32_t w = At(at + 12);
    if (arc.target >= nStates_ || w >= weights_.count) {
        return false;  // a state or a weight that the file does not hold
    }
    const std::uint64_t bits = At(weights_.offset + std::size_t{w} * 8) |
                               (std::uint64_t{At(weights_.offset + std::size_t{w} * 8 + 4)} << 32);
    std::memcpy(&arc.weight, &bits, sizeof arc.weight);
    return true;
}

bool AnalysisView::Tag(std::int32_t output, std::string& out) const {
    if (output >= 0) {
        return false;
    }
    const std::uint64_t index =
        static_cast<std::uint64_t>(-(static_cast<std::int64_t>(output) + 1));
    if (index >= tags_.count) {
        return false;
    }
    const std::uint32_t from = At(tags_.offset + index * 4);
    const std::uint32_t to = At(tags_.offset + index * 4 + 4);
    // A tag's text inside the tag text, and short: a tag is a word in angle brackets.
    if (from > to || to > tagText_.count || to - from > kMaxTagBytes) {
        return false;
    }
    const std::size_t at = out.size();
    out.resize(at + (to - from));
    return bytes_->Read(std::size_t{tagText_.offset} + from, out.data() + at, to - from);
}

bool AnalysisView::IsLetter(char32_t ch) const {
    std::uint32_t lo = 0;
    std::uint32_t hi = letters_.count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const std::uint32_t v = At(letters_.offset + std::size_t{mid} * 4);
        if (v == ch) {
            return true;
        }
        if (v < ch) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return false;
}

}  // namespace lx::morph
