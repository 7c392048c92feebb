// The tool's look at dictionary files: the header and the code tree from the whole file in
// memory, through the format's decoder, and the entries through the program's own reader.
#include "tools/lxdict/examine.h"

#include <cstring>

#include "engine/engine.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/dictfile.h"
#include "tools/lxdict/engine_host.h"
#include "tools/lxdict/inputfile.h"

namespace lxdict {
namespace {

// Reading an entry stops where the program's reader stops (a headword line, then at most 100
// translations of at most 79 characters), so that a corrupt file costs no more per entry
// than a sound one could. A headword is followed a little further, to report its length.
constexpr std::size_t kMaxHeadwordScan = 256;
// The check stops after this many problems.
constexpr std::size_t kMaxProblems = 100;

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
    out.path = path;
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
    e.offset = SeekEntryText(i);
    if (e.offset < 0 || e.offset >= static_cast<std::int64_t>(f.bytes.size())) {
        return e;
    }
    const int terminator = f.coded != 0 ? 0x0A : 0x00;
    for (int c; (c = NextEntrySymbol()) >= 0;) {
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
    for (int c; (c = NextEntrySymbol()) >= 0;) {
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

namespace {

void CheckEntries(const Inspection& f, std::vector<std::string>& problems) {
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
}

}  // namespace

std::vector<std::string> CheckDictionary(const Inspection& f) {
    // The entries are read by the program's own reader, in slot 0, only further than it goes.
    std::string error;
    std::vector<std::string> problems;
    if (!StartEngineHost(nullptr, error) || !OpenInSlot0(f.path, error)) {
        problems.push_back(error);
    } else {
        CheckEntries(f, problems);
    }
    StopEngineHost();
    return problems;
}

}  // namespace lxdict
