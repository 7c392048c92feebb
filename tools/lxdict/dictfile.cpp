// Dictionary file writer and Huffman code construction.
#include "tools/lxdict/dictfile.h"

#include <algorithm>
#include <cstring>
#include <queue>

#include "engine/engine.h"

namespace lxdict {
namespace {

void PutLittleEndian(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

void SetLittleEndian32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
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

std::string JoinItems(const std::vector<std::string>& items) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            s.push_back(',');
        }
        s += items[i];
    }
    return s;
}

bool EncodeEntry(const Entry& e, const HuffmanCode* code, std::string& out) {
    const std::string items = JoinItems(e.items);
    if (code == nullptr) {
        out += e.headword + '\n' + items + '\0';
        return true;
    }
    BitWriter bits;
    if (!EncodeText(bits, *code, e.headword + '\n' + items + '\n')) {
        return false;
    }
    out += bits.Bytes();
    return true;
}

}  // namespace

void SortEntries(std::vector<Entry>& entries, bool digraph) {
    auto compare = digraph ? CompareDigraph : CompareSimple;
    std::stable_sort(entries.begin(), entries.end(), [compare](const Entry& a, const Entry& b) {
        return compare(a.headword.c_str(), b.headword.c_str()) < 0;
    });
}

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

std::array<std::uint64_t, 256> CountSymbols(const std::vector<Entry>& entries) {
    std::array<std::uint64_t, 256> f{};
    for (const Entry& e : entries) {
        for (char c : e.headword) {
            ++f[static_cast<unsigned char>(c)];
        }
        for (std::size_t i = 0; i < e.items.size(); ++i) {
            for (char c : e.items[i]) {
                ++f[static_cast<unsigned char>(c)];
            }
        }
        if (e.items.size() > 1) {
            f[','] += e.items.size() - 1;
        }
        f['\n'] += 2;
    }
    return f;
}

bool EncodeDictionary(const std::vector<Entry>& sorted, bool coded, bool digraph, std::string& out,
                      std::string& error) {
    out.assign(kDictionarySignature, kSignatureSize);
    PutLittleEndian(out, coded ? 1 : 0, 2);
    PutLittleEndian(out, digraph ? 1 : 0, 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(sorted.size()), 4);
    HuffmanCode code;
    if (coded) {
        code = BuildHuffmanCode(CountSymbols(sorted));
        BitWriter tree;
        tree.Put(code.tree);
        out += tree.Bytes();
    }
    const std::size_t nIndex = out.size();
    out.append(4 * sorted.size(), '\0');
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (out.size() > 0x7FFFFFFFu) {
            error = "the dictionary would be larger than 2 GB, past the format's 32-bit offsets";
            return false;
        }
        SetLittleEndian32(out, nIndex + 4 * i, static_cast<std::uint32_t>(out.size()));
        if (!EncodeEntry(sorted[i], coded ? &code : nullptr, out)) {
            error = "entry " + std::to_string(i) + " holds a symbol the code was not made for";
            return false;
        }
    }
    if (out.size() > 0x7FFFFFFFu || sorted.size() > 0x7FFFFFFFu) {
        error = "the dictionary would be larger than 2 GB, past the format's 32-bit offsets";
        return false;
    }
    return true;
}

}  // namespace lxdict
