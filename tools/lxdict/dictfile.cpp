// Dictionary file writer and Huffman code construction.
#include "tools/lxdict/dictfile.h"

#include <algorithm>
#include <cstring>
#include <queue>

#include "engine/engine.h"

namespace lxdict {
namespace {

void PutLittleEndian32(std::string& out, std::uint32_t v) {
    unsigned char bytes[4];
    WriteLittleEndian32(bytes, v);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Bits packed most significant first.
class BitWriter {
  public:
    void Put(bool bit) {
        if (nBits_ % 8 == 0) {
            bytes_.push_back('\0');
        }
        if (bit) {
            bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (nBits_ % 8)));
        }
        ++nBits_;
    }
    void Put(const std::vector<bool>& bits) {
        for (bool b : bits) {
            Put(b);
        }
    }
    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
    std::size_t nBits_ = 0;
};

struct Node {
    std::uint64_t weight;
    int child0;  // -1 for a leaf
    int child1;
    int symbol;
};

void AssignCodes(const std::vector<Node>& nodes, int at, std::vector<bool>& prefix,
                 HuffmanCode& code) {
    const Node& n = nodes[static_cast<std::size_t>(at)];
    if (n.child0 < 0) {
        code.tree.push_back(false);
        for (int i = 7; i >= 0; --i) {
            code.tree.push_back(((n.symbol >> i) & 1) != 0);
        }
        code.codes[static_cast<std::size_t>(n.symbol)] = prefix;
        return;
    }
    code.tree.push_back(true);
    prefix.push_back(false);
    AssignCodes(nodes, n.child0, prefix, code);
    prefix.back() = true;
    AssignCodes(nodes, n.child1, prefix, code);
    prefix.pop_back();
}

// False when a symbol has no code (it was not counted): the text would be lost silently.
bool EncodeText(BitWriter& bits, const HuffmanCode& code, const std::string& text) {
    for (char c : text) {
        const std::vector<bool>& bitsOfC = code.codes[static_cast<unsigned char>(c)];
        if (bitsOfC.empty()) {
            return false;
        }
        bits.Put(bitsOfC);
    }
    return true;
}

// The symbol frequencies of entries as a coded file stores them: headword, 0x0A, the items
// joined by ',', 0x0A.
std::array<std::uint64_t, 256> CountSymbols(const PackedEntries& entries) {
    std::array<std::uint64_t, 256> f{};
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        for (const char* p : {entries.Headword(i), entries.Items(i)}) {
            for (; *p != '\0'; ++p) {
                ++f[static_cast<unsigned char>(*p)];
            }
        }
        f['\n'] += 2;
    }
    return f;
}

// The bytes an entry takes in the file; 0 when a symbol has no code.
std::uint64_t EntrySize(const PackedEntries& entries, std::size_t i, const HuffmanCode* code) {
    const char* head = entries.Headword(i);
    const char* items = entries.Items(i);
    if (code == nullptr) {
        return std::strlen(head) + 1 + std::strlen(items) + 1;
    }
    std::uint64_t nBits = 2 * code->codes['\n'].size();
    for (const char* p : {head, items}) {
        for (; *p != '\0'; ++p) {
            const std::size_t n = code->codes[static_cast<unsigned char>(*p)].size();
            if (n == 0) {
                return 0;
            }
            nBits += n;
        }
    }
    return (nBits + 7) / 8;
}

void AppendEntry(const PackedEntries& entries, std::size_t i, const HuffmanCode* code,
                 std::string& out) {
    const char* head = entries.Headword(i);
    const char* items = entries.Items(i);
    if (code == nullptr) {
        out.append(head, std::strlen(head) + 1);
        out.back() = '\n';
        out.append(items, std::strlen(items) + 1);
        return;
    }
    BitWriter bits;
    EncodeText(bits, *code, std::string(head) + '\n' + items + '\n');
    out += bits.Bytes();
}

// Collects bytes and hands them on in large pieces.
class PieceWriter {
  public:
    PieceWriter(ByteSink sink, void* context) : sink_(sink), context_(context) {}
    std::string& Buffer() { return buffer_; }
    bool Flush(bool always, std::string& error) {
        if (buffer_.empty() || (!always && buffer_.size() < kPiece)) {
            return true;
        }
        const bool ok = sink_(context_, buffer_.data(), buffer_.size(), error);
        buffer_.clear();
        return ok;
    }

  private:
    static constexpr std::size_t kPiece = 1 << 20;
    ByteSink sink_;
    void* context_;
    std::string buffer_;
};

const char kTooLarge[] =
    "the dictionary would be larger than 2 GB, past the format's 32-bit offsets";

}  // namespace

HuffmanCode BuildHuffmanCode(const std::array<std::uint64_t, 256>& frequencies) {
    std::vector<Node> nodes;
    for (int s = 0; s < 256; ++s) {
        if (frequencies[static_cast<std::size_t>(s)] != 0) {
            nodes.push_back({frequencies[static_cast<std::size_t>(s)], -1, -1, s});
        }
    }
    // A second leaf keeps every code at least one bit long; 0x00 never occurs in entry text.
    while (nodes.size() < 2) {
        const int spare = nodes.empty() || nodes[0].symbol != 0 ? 0 : 1;
        nodes.push_back({0, -1, -1, spare});
    }
    // Lighter first; among equals the older node first, so that the code is reproducible.
    using Item = std::pair<std::uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        queue.push({nodes[static_cast<std::size_t>(i)].weight, i});
    }
    while (queue.size() > 1) {
        const Item a = queue.top();
        queue.pop();
        const Item b = queue.top();
        queue.pop();
        nodes.push_back({a.first + b.first, a.second, b.second, 0});
        queue.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
    }
    HuffmanCode code;
    std::vector<bool> prefix;
    AssignCodes(nodes, queue.top().second, prefix, code);
    return code;
}

void PackedEntries::Reserve(std::size_t nTextBytes, std::size_t nEntries) {
    text_.reserve(nTextBytes);
    starts_.reserve(nEntries);
    order_.reserve(nEntries);
}

void PackedEntries::Add(const Entry& e) {
    order_.push_back(static_cast<std::uint32_t>(starts_.size()));
    starts_.push_back(text_.size());
    text_.append(e.headword.c_str(), e.headword.size() + 1);
    for (std::size_t i = 0; i < e.items.size(); ++i) {
        if (i != 0) {
            text_.push_back(',');
        }
        text_ += e.items[i];
    }
    text_.push_back('\0');
}

const char* PackedEntries::Items(std::size_t i) const {
    const char* head = Headword(i);
    return head + std::strlen(head) + 1;
}

void PackedEntries::Sort(bool digraph) {
    auto compare = digraph ? CompareDigraph : CompareSimple;
    const char* text = text_.data();
    const std::uint64_t* starts = starts_.data();
    std::stable_sort(order_.begin(), order_.end(), [=](std::uint32_t a, std::uint32_t b) {
        return compare(text + starts[a], text + starts[b]) < 0;
    });
}

bool WriteDictionary(const PackedEntries& sorted, bool coded, bool digraph, ByteSink sink,
                     void* context, std::string& error) {
    const std::size_t count = sorted.Count();
    PieceWriter writer(sink, context);
    std::string& out = writer.Buffer();
    unsigned char header[kHeaderSize];
    // A count beyond the field's range is refused below, once the file's size is known too.
    EncodeHeader({static_cast<std::uint16_t>(coded ? 1 : 0),
                  static_cast<std::uint16_t>(digraph ? 1 : 0), static_cast<std::int32_t>(count)},
                 header);
    out.assign(reinterpret_cast<const char*>(header), kHeaderSize);
    HuffmanCode code;
    if (coded) {
        code = BuildHuffmanCode(CountSymbols(sorted));
        BitWriter tree;
        tree.Put(code.tree);
        out += tree.Bytes();
    }
    const HuffmanCode* lpCode = coded ? &code : nullptr;
    // The index first, from each entry's size; the file's size is known before it is written.
    std::uint64_t at = out.size() + 4 * static_cast<std::uint64_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t size = EntrySize(sorted, i, lpCode);
        if (size == 0) {
            error = "entry " + std::to_string(i) + " holds a symbol the code was not made for";
            return false;
        }
        if (at > 0x7FFFFFFFu) {
            error = kTooLarge;
            return false;
        }
        PutLittleEndian32(out, static_cast<std::uint32_t>(at));
        at += size;
        if (!writer.Flush(false, error)) {
            return false;
        }
    }
    if (at > 0x7FFFFFFFu || count > 0x7FFFFFFFu) {
        error = kTooLarge;
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        AppendEntry(sorted, i, lpCode, out);
        if (!writer.Flush(false, error)) {
            return false;
        }
    }
    return writer.Flush(true, error);
}

}  // namespace lxdict
