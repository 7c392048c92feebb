// The tool's own reader of dictionary files, over the whole file in memory.
#include "tools/lxdict/examine.h"

#include <cstring>

#include "engine/engine.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/dictfile.h"
#include "tools/lxdict/inputfile.h"

namespace lxdict {
namespace {

// Reading an entry stops where the program's reader stops (a headword line, then at most 100
// translations of at most 79 characters), so that a corrupt file costs no more per entry
// than a sound one could. A headword is followed a little further, to report its length.
constexpr std::size_t kMaxHeadwordScan = 256;
// The check stops after this many problems.
constexpr std::size_t kMaxProblems = 100;

std::uint32_t Le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(
        ReadLittleEndian32(reinterpret_cast<const unsigned char*>(b.data() + at)));
}

// Bits of the file, most significant first, from a byte position.
class BitCursor {
  public:
    BitCursor(const std::string& bytes, std::size_t byteAt) : bytes_(bytes), bit_(byteAt * 8) {}
    int Next() {
        if (bit_ / 8 >= bytes_.size()) {
            return -1;
        }
        const int b = (static_cast<unsigned char>(bytes_[bit_ / 8]) >> (7 - bit_ % 8)) & 1;
        ++bit_;
        return b;
    }
    std::size_t NextByte() const { return (bit_ + 7) / 8; }

  private:
    const std::string& bytes_;
    std::size_t bit_;
};

int NextCursorBit(void* cursor) {
    return static_cast<BitCursor*>(cursor)->Next();
}

// The next symbol of an entry: a byte, or a coded symbol; -1 at the end of the file.
class SymbolReader {
  public:
    SymbolReader(const Inspection& f, std::size_t at) : f_(f), bits_(f.bytes, at), at_(at) {}
    int Next() {
        if (f_.coded == 0) {
            return at_ < f_.bytes.size() ? static_cast<unsigned char>(f_.bytes[at_++]) : -1;
        }
        int node = 0;
        while (f_.tree[static_cast<std::size_t>(node)].child0 >= 0) {
            const int b = bits_.Next();
            if (b < 0) {
                return -1;
            }
            const FlatTreeNode& n = f_.tree[static_cast<std::size_t>(node)];
            node = b != 0 ? n.child1 : n.child0;
        }
        return f_.tree[static_cast<std::size_t>(node)].symbol;
    }

  private:
    const Inspection& f_;
    BitCursor bits_;
    std::size_t at_;
};

int TreeLeaves(const std::vector<FlatTreeNode>& tree) {
    int n = 0;
    for (const FlatTreeNode& t : tree) {
        n += t.child0 < 0 ? 1 : 0;
    }
    return n;
}

bool Refused(Inspection& out, Refusal r, const std::string& reason) {
    out.refusal = r;
    out.reason = reason;
    return false;
}

std::string Quote(const std::string& cp1252) {
    return JsonString(ToUtf8(cp1252));
}

std::string EntryName(std::int32_t i) {
    return "entry " + std::to_string(i);
}

void CheckLimits(const Inspection& f, std::int32_t i, const RawEntry& e,
                 std::vector<std::string>& problems) {
    const std::size_t limit = f.coded != 0 ? kMaxCodedHeadword : kMaxPlainHeadword;
    if (!e.headwordEnded) {
        problems.push_back(EntryName(i) +
                           (e.cut ? ": the headword does not end within " +
                                        std::to_string(kMaxHeadwordScan) + " characters"
                                  : ": the headword does not end before the end of the file"));
    } else if (e.headword.size() > limit) {
        problems.push_back(EntryName(i) + ": headword of " + std::to_string(e.headword.size()) +
                           " characters, over the reader's limit of " + std::to_string(limit));
    }
    if (e.headwordHasNul) {
        problems.push_back(EntryName(i) + ": the headword holds a 0x00 byte");
    }
    if (e.headwordEnded && !e.translationsEnded && !e.cut) {
        problems.push_back(EntryName(i) +
                           ": the translations do not end before the end of the file");
    }
    if (e.items.size() > static_cast<std::size_t>(kMaxItems)) {
        problems.push_back(EntryName(i) + ": " +
                           (e.cut ? "over 100" : std::to_string(e.items.size())) +
                           " translations, more than the reader's 100");
    }
    if (!e.items.empty() && e.items.back().size() >= static_cast<std::size_t>(kItemChars)) {
        problems.push_back(EntryName(i) + ": translation " + std::to_string(e.items.size()) +
                           " has 80 characters or more; the reader ends the list at 80");
    }
}

}  // namespace

bool InspectFile(const std::string& path, Inspection& out) {
    std::string reason;
    if (!ReadInputFile(path, kMaxDictionaryBytes, out.bytes, reason)) {
        return Refused(out, Refusal::NotFound, reason);
    }
    HeaderFields fields;
    const FormatFault fault = DecodeHeader(reinterpret_cast<const unsigned char*>(out.bytes.data()),
                                           out.bytes.size(), fields);
    if (fault == FormatFault::TooShort) {
        return Refused(out, Refusal::TooShort,
                       path + ": shorter than its header (" + std::to_string(out.bytes.size()) +
                           " of 64 bytes)");
    }
    if (fault == FormatFault::Signature) {
        return Refused(out, Refusal::WrongSignature, path + ": wrong signature");
    }
    out.coded = fields.coded;
    out.collation = fields.collation;
    out.count = fields.count;
    out.indexOffset = kHeaderSize;
    if (out.coded != 0) {
        BitCursor bits(out.bytes, kHeaderSize);
        int depth = 0;
        const FormatFault treeFault = DecodeCodeTree(NextCursorBit, &bits, out.tree, depth);
        if (treeFault != FormatFault::None) {
            return Refused(
                out, Refusal::BadTree,
                path + (treeFault == FormatFault::TreeTooLarge ? ": code tree over 511 nodes"
                                                               : ": unreadable code tree"));
        }
        out.treeDepth = depth;
        out.treeLeaves = TreeLeaves(out.tree);
        out.indexOffset = static_cast<std::int64_t>(bits.NextByte());
    }
    if (fault == FormatFault::NoEntries) {
        return Refused(out, Refusal::NoEntries,
                       path + ": no entries (count " + std::to_string(out.count) + ")");
    }
    return true;
}

RawEntry ReadRawEntry(const Inspection& f, std::int32_t i) {
    RawEntry e;
    const std::int64_t slot = f.indexOffset + 4 * static_cast<std::int64_t>(i);
    if (slot + 4 > static_cast<std::int64_t>(f.bytes.size())) {
        return e;
    }
    e.offset = static_cast<std::int32_t>(Le32(f.bytes, static_cast<std::size_t>(slot)));
    if (e.offset < 0 || e.offset >= static_cast<std::int64_t>(f.bytes.size())) {
        return e;
    }
    SymbolReader r(f, static_cast<std::size_t>(e.offset));
    const int terminator = f.coded != 0 ? 0x0A : 0x00;
    for (int c; (c = r.Next()) >= 0;) {
        if (c == 0x0A) {
            e.headwordEnded = true;
            break;
        }
        e.headwordHasNul = e.headwordHasNul || (c == 0 && f.coded == 0);
        e.headword.push_back(static_cast<char>(c));
        if (e.headword.size() >= kMaxHeadwordScan) {
            e.cut = true;
            return e;
        }
    }
    if (!e.headwordEnded) {
        return e;
    }
    e.items.emplace_back();
    for (int c; (c = r.Next()) >= 0;) {
        if (c == terminator) {
            e.translationsEnded = true;
            break;
        }
        if (c == ',' && e.items.size() > static_cast<std::size_t>(kMaxItems)) {
            e.cut = true;  // past the 101st translation the reader has long stopped
            break;
        }
        if (c == ',') {
            e.items.emplace_back();
            continue;
        }
        e.items.back().push_back(static_cast<char>(c));
        if (e.items.back().size() >= static_cast<std::size_t>(kItemChars)) {
            e.cut = true;  // the reader ends the list here
            break;
        }
    }
    return e;
}

std::string ShownHeadword(const Inspection& f, const RawEntry& e) {
    std::string shown = e.headword.substr(0, e.headword.find('\0'));
    return shown.substr(0, f.coded != 0 ? kMaxCodedHeadword : kMaxPlainHeadword);
}

std::vector<std::string> CheckDictionary(const Inspection& f) {
    std::vector<std::string> problems;
    const std::int64_t size = static_cast<std::int64_t>(f.bytes.size());
    const std::int64_t indexEnd = f.indexOffset + 4 * static_cast<std::int64_t>(f.count);
    if (indexEnd > size) {
        problems.push_back("the index table of " + std::to_string(f.count) + " entries ends at " +
                           std::to_string(indexEnd) + ", past the end of the file (" +
                           std::to_string(size) + " bytes)");
    }
    auto compare = f.collation != 0 ? CompareDigraph : CompareSimple;
    std::string previous;
    bool haveOrderProblem = false;
    for (std::int32_t i = 0; i < f.count; ++i) {
        if (problems.size() >= kMaxProblems) {
            // A file this broken is not worth reading on: the list would only flood.
            problems.push_back("checking stopped at entry " + std::to_string(i) + " of " +
                               std::to_string(f.count) + " after " + std::to_string(kMaxProblems) +
                               " problems");
            break;
        }
        const RawEntry e = ReadRawEntry(f, i);
        if (f.indexOffset + 4 * static_cast<std::int64_t>(i) + 4 > size) {
            break;  // reported once above
        }
        if (e.offset < 0 || e.offset >= size) {
            problems.push_back(EntryName(i) + ": offset " + std::to_string(e.offset) +
                               " outside the file (" + std::to_string(size) + " bytes)");
            continue;
        }
        CheckLimits(f, i, e, problems);
        const std::string shown = ShownHeadword(f, e);
        if (i > 0 && !haveOrderProblem && compare(previous.c_str(), shown.c_str()) > 0) {
            problems.push_back("entries " + std::to_string(i - 1) + " and " + std::to_string(i) +
                               " are out of order: " + Quote(previous) + " sorts after " +
                               Quote(shown));
            haveOrderProblem = true;
        }
        previous = shown;
    }
    return problems;
}

namespace {

// The offset in entry i's index slot, which lies inside the file.
std::int64_t SlotOffset(const Inspection& f, std::int32_t i) {
    const auto at = static_cast<std::size_t>(f.indexOffset + 4 * static_cast<std::int64_t>(i));
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) {
        v = (v << 8) | static_cast<unsigned char>(f.bytes[at + static_cast<std::size_t>(k)]);
    }
    return static_cast<std::int32_t>(v);
}

// An entry's text that runs past the end of the file, in check's words; empty when it does not.
std::string TextPastTheEnd(std::int32_t i, const RawEntry& e) {
    if (e.cut) {
        return "";  // the reader stops before the end
    }
    if (!e.headwordEnded) {
        return EntryName(i) + ": the headword does not end before the end of the file";
    }
    if (!e.translationsEnded) {
        return EntryName(i) + ": the translations do not end before the end of the file";
    }
    return "";
}

std::string OffsetOutside(std::int32_t i, std::int64_t offset, std::int64_t size) {
    return EntryName(i) + ": offset " + std::to_string(offset) + " outside the file (" +
           std::to_string(size) + " bytes)";
}

}  // namespace

std::string IndexPastTheEnd(std::int64_t indexOffset, std::int32_t count, std::int64_t size) {
    const std::int64_t indexEnd = indexOffset + 4 * static_cast<std::int64_t>(count);
    if (indexEnd <= size) {
        return "";
    }
    return "the index table of " + std::to_string(count) + " entries ends at " +
           std::to_string(indexEnd) + ", past the end of the file (" + std::to_string(size) +
           " bytes)";
}

std::string EntryPastTheEnd(const Inspection& f, std::int32_t i) {
    const std::int64_t size = static_cast<std::int64_t>(f.bytes.size());
    if (f.indexOffset + 4 * static_cast<std::int64_t>(i) + 4 > size) {
        return EntryName(i) + ": its index slot lies past the end of the file (" +
               std::to_string(size) + " bytes)";
    }
    const RawEntry e = ReadRawEntry(f, i);
    if (e.offset < 0 || e.offset >= size) {
        return OffsetOutside(i, e.offset, size);
    }
    return TextPastTheEnd(i, e);
}

std::string PastTheEnd(const Inspection& f) {
    if (std::string past =
            IndexPastTheEnd(f.indexOffset, f.count, static_cast<std::int64_t>(f.bytes.size()));
        !past.empty()) {
        return past;
    }
    // Entries follow one another, so of the texts only the one that lies last can run on past
    // the end: every offset is checked, one text read, and the first entry at fault named.
    const auto size = static_cast<std::int64_t>(f.bytes.size());
    std::int32_t last = 0;
    std::int64_t lastOffset = -1;
    std::int32_t outside = -1;  // the first entry whose offset lies outside the file
    for (std::int32_t i = 0; i < f.count; ++i) {
        const std::int64_t offset = SlotOffset(f, i);
        if (offset < 0 || offset >= size) {
            outside = outside < 0 ? i : outside;
        } else if (offset > lastOffset) {
            last = i;
            lastOffset = offset;
        }
    }
    if (std::string past = EntryPastTheEnd(f, last);
        !past.empty() && (outside < 0 || last < outside)) {
        return past;
    }
    return outside < 0 ? "" : EntryPastTheEnd(f, outside);
}

}  // namespace lxdict
