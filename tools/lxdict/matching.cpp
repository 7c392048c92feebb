#include "tools/lxdict/matching.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/engine.h"

namespace lxdict {
namespace {

constexpr unsigned char kIgnored = 0x20;  // the key of a byte the comparisons skip

bool DigraphSlot() {
    return aSlots[nCurrentSlot].header.collation != 0;
}

// Adds a headword unless it repeats the last one taken (equal headwords lie side by side, or
// differ only in what the collation ignores, and a list of them says nothing).
void AddOnce(std::vector<Match>& out, const char* text, int edits) {
    if (out.empty() || out.back().headword != text) {
        out.push_back({text, edits});
    }
}

}  // namespace

std::string CollationKeys(const char* text, bool digraph) {
    std::string keys;
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char k =
            digraph ? DigraphKey(p) : CollationKeyTable[static_cast<unsigned char>(*p)];
        if (k != kIgnored) {
            keys.push_back(static_cast<char>(k));
        }
    }
    return keys;
}

int EditDistance(const std::string& a, const std::string& b, int limit) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    if ((n > m ? n - m : m - n) > static_cast<std::size_t>(limit)) {
        return limit + 1;
    }
    // Three rows of the table: two back (for a swap), the last one, and this one; kept from
    // call to call, since a fuzzy match measures every headword of a dictionary.
    static std::vector<int> table;
    table.assign(3 * (m + 1), 0);
    int* before = table.data();
    int* last = before + (m + 1);
    int* row = last + (m + 1);
    for (std::size_t j = 0; j <= m; ++j) {
        last[j] = static_cast<int>(j);
    }
    for (std::size_t i = 1; i <= n; ++i) {
        row[0] = static_cast<int>(i);
        int best = row[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const int change = a[i - 1] == b[j - 1] ? 0 : 1;
            int d = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d = std::min(d, before[j - 2] + 1);
            }
            row[j] = d;
            best = std::min(best, d);
        }
        if (best > limit) {
            return limit + 1;
        }
        std::swap(before, last);
        std::swap(last, row);
    }
    return std::min(last[m], limit + 1);
}

int FuzzyLimit(std::size_t letters) {
    return letters <= 4 ? 1 : 2;
}

std::vector<Match> PrefixMatches(const std::string& word, std::size_t max) {
    std::vector<Match> out;
    const bool digraph = DigraphSlot();
    const std::string keys = CollationKeys(word.c_str(), digraph);
    int nCompare = 0;
    std::int32_t e = LocateEntry(word.c_str(), &nCompare);
    if (e < 0 || nCompare > 0) {
        return out;  // every headword sorts before the word
    }
    EntryRecord rec;
    for (const std::int32_t count = aSlots[nCurrentSlot].header.count; e < count; ++e) {
        ReadEntry(rec, e);
        // The headwords that begin with the word lie together from the first not before it.
        if (CollationKeys(rec.text, digraph).compare(0, keys.size(), keys) != 0) {
            break;
        }
        AddOnce(out, rec.text, 0);
        if (out.size() >= max) {
            break;
        }
    }
    return out;
}

KeyedHeadwords ReadKeyedHeadwords() {
    KeyedHeadwords all;
    all.digraph = DigraphSlot();
    const std::int32_t count = aSlots[nCurrentSlot].header.count;
    all.texts.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    all.keys.reserve(all.texts.capacity());
    EntryRecord rec;
    for (std::int32_t e = 0; e < count; ++e) {
        ReadEntry(rec, e);
        all.texts.emplace_back(rec.text);
        all.keys.push_back(CollationKeys(rec.text, all.digraph));
    }
    return all;
}

std::vector<Match> FuzzyMatches(const std::string& word, const KeyedHeadwords& all,
                                std::size_t max) {
    const std::string keys = CollationKeys(word.c_str(), all.digraph);
    const int limit = FuzzyLimit(keys.size());
    // Every headword is measured: a near miss may differ in its first letter, so no part of
    // the sorted file can be left out.
    std::vector<std::pair<int, Match>> near;
    for (std::size_t e = 0; e < all.keys.size(); ++e) {
        const int d = EditDistance(keys, all.keys[e], limit);
        if (d <= limit) {
            near.push_back({d, Match{all.texts[e], d}});
        }
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Match> out;
    for (const auto& candidate : near) {
        const Match& m = candidate.second;
        if (std::none_of(out.begin(), out.end(),
                         [&m](const Match& o) { return o.headword == m.headword; })) {
            out.push_back(m);
        }
        if (out.size() >= max) {
            break;
        }
    }
    return out;
}

}  // namespace lxdict
