/*
 * Orders a headword's translations by counts from real text and merges the entries of a second
 * source into a first. ReadTranslationWeights fills the count tables; RankTranslation looks up one
 * pair in them, while MergeExtraEntries reorders an entry it has extended through SortByChoice,
 * which leaves close calls to FirstOfNearTie. Look-ups must build their keys as TableOf does,
 * joined by a tab with the Basque side first, and lemmas and words go through LowerUtf8. A key
 * that is not in a table counts as zero, so a misbuilt key goes unnoticed.
 */
#include "tools/lxdict/ranking.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>
#include <utility>

#include "tools/lxdict/inputfile.h"
#include "tools/lxdict/readers.h"

namespace lxdict {
namespace {

// A near tie: chosen at least two fifths as often as the translator's first.
constexpr std::uint64_t kNearTieOf = 2;
constexpr std::uint64_t kNearTieParts = 5;
// How much more often translators wrote a translation, and in how many messages at least, to
// make their word clear.
constexpr std::uint64_t kAttestedTimes = 5;
constexpr std::uint64_t kMinAttested = 3;

// from_chars accepts no sign or leading space here and reports overflow through ec. Comparing end
// refuses trailing text: "12a" stops at the 'a'.
bool ParseCount(const std::string& s, std::uint64_t& n) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

std::uint64_t CountOf(const std::unordered_map<std::string, std::uint64_t>& table,
                      const std::string& key) {
    // find, not operator[], so that looking up an unknown key adds nothing to the table.
    const auto it = table.find(key);
    return it == table.end() ? 0 : it->second;
}

// The table of a line's kind and its key; null for an unknown kind or the wrong field count.
std::unordered_map<std::string, std::uint64_t>* TableOf(TranslationWeights& w,
                                                        const std::vector<std::string>& f,
                                                        std::string& key) {
    const std::string& kind = f[0];
    // Four fields are the kind, two key parts and the count; the key joins the middle two with the
    // tab that parted them.
    if (f.size() == 4 && (kind == "pair" || kind == "pos" || kind == "attested")) {
        key = f[1] + '\t' + f[2];
        return kind == "pair" ? &w.pairs : kind == "pos" ? &w.pos : &w.attested;
    }
    if (f.size() == 3 && (kind == "anypos" || kind == "source" || kind == "target")) {
        key = f[1];
        return kind == "anypos" ? &w.anyPos : kind == "source" ? &w.source : &w.target;
    }
    return nullptr;
}

}  // namespace

ReadResult ReadTranslationWeights(const std::string& path, TranslationWeights& out) {
    InputLines in;
    std::string reason;
    if (!in.Open(path, kMaxDictionaryBytes, reason)) {
        return {false, reason};
    }
    std::string line;
    int nLine = 0;
    while (in.Next(line)) {
        ++nLine;
        // Skipped lines are still counted in nLine, so the number in an error matches the file.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> fields = SplitTabs(line);
        std::string key;
        // Counts of a repeated key add up, also over several calls with the same out. After a
        // refusal, out keeps the lines read before it.
        auto* table = TableOf(out, fields, key);
        std::uint64_t n = 0;
        if (table == nullptr || !ParseCount(fields.back(), n)) {
            return {false, path + ":" + std::to_string(nLine) +
                               ": expected pair, pos, attested, anypos, source or target with "
                               "its fields and a count"};
        }
        (*table)[key] += n;
    }
    // A read error ends the loop just as the end of the file does; this tells them apart.
    if (!in.Failed().empty()) {
        return {false, in.Failed()};
    }
    return {true, {}};
}

std::string LowerUtf8(const std::string& s) {
    std::string out = s;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE but the multiplication sign: their lower case is 0x20 on
            const auto d = static_cast<unsigned char>(out[i + 1]);
            // É is C3 89 and becomes C3 A9, é. ß (C3 9F) lies just outside the range and stays.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) {
                out[i + 1] = static_cast<char>(d + 0x20);
            }
            ++i;
        }
    }
    return out;
}

TranslationRank RankTranslation(const TranslationWeights& weights, bool invert,
                                const RankedPair& pair) {
    const TranslationWeights& w = weights;
    const RankedPair& p = pair;
    const std::string basque = LowerUtf8(p.basqueLemma);
    TranslationRank rank;
    const std::string key = basque + '\t' + LowerUtf8(p.otherLemma);
    // The key has the Basque lemma first in both directions; invert changes just what nPos and
    // nWord hold.
    rank.nChosen = CountOf(w.pairs, key);
    rank.nAttested = CountOf(w.attested, key);
    if (invert) {
        // the Basque word a reader of the other language is most likely to want
        rank.nPos = CountOf(w.source, basque);
        // The part-of-speech count moves down a field here, so it decides only between words of
        // equal overall frequency.
        rank.nWord = CountOf(w.pos, basque + '\t' + p.basquePos);
    } else {
        rank.nPos = CountOf(w.pos, basque + '\t' + p.basquePos);
        rank.nWord = CountOf(w.target, LowerUtf8(p.otherForm));
    }
    rank.nAnyPos = CountOf(w.anyPos, p.basquePos);
    return rank;
}

// Expects byChoice sorted by nChosen, greatest first. The result is an index into byChoice, not a
// TieCounts::place.
std::size_t FirstOfNearTie(const std::vector<TieCounts>& byChoice) {
    if (byChoice.empty() || byChoice[0].nChosen == 0) {
        return 0;  // the translator chose none of them: there is no choice to weigh
    }
    const TieCounts& first = byChoice[0];
    auto nearTie = [&](const TieCounts& c) {
        // Multiplied out to stay in integers: against a first chosen 10 times, 4 is a near tie (20
        // >= 20) and 3 is not (15).
        return kNearTieParts * c.nChosen >= kNearTieOf * first.nChosen;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < byChoice.size(); ++i) {
        const TieCounts& c = byChoice[i];
        // The rival must beat the first by the factor and also the best rival so far. If the first
        // is attested once, a rival needs 5 messages; if never, the minimum of 3 applies. On equal
        // counts the earlier one stays.
        if (nearTie(c) && c.nAttested >= kMinAttested &&
            c.nAttested >= kAttestedTimes * first.nAttested &&
            c.nAttested > byChoice[best].nAttested) {
            best = i;
        }
    }
    // best is still 0 both when the translators back the first and when they back nobody clearly;
    // the first's own count tells which.
    if (best != 0 || first.nAttested >= kMinAttested) {
        return best;
    }
    // the translators are silent: the bilingual data's own order decides
    for (std::size_t i = 1; i < byChoice.size(); ++i) {
        const TieCounts& c = byChoice[i];
        // A rival with enough messages but not five times the first's, say 4 against 2, is passed
        // over here too. Of the rest, the smallest place wins, the first included.
        if (nearTie(c) && c.nAttested < kMinAttested && c.place < byChoice[best].place) {
            best = i;
        }
    }
    return best;
}

namespace {

// The entry's translations by the times the translator chose them, stably, but for a near tie.
void SortByChoice(const TranslationWeights& w, bool invert, SourceEntry& entry) {
    const std::string head = LowerUtf8(entry.headword);
    std::vector<TieCounts> counts;
    for (std::size_t i = 0; i < entry.items.size(); ++i) {
        const std::string other = LowerUtf8(entry.items[i]);
        // With invert the headword is the other language's, so the parts swap to keep Basque in
        // front.
        const std::string key = invert ? other + '\t' + head : head + '\t' + other;
        counts.push_back({CountOf(w.pairs, key), CountOf(w.attested, key), i});
    }
    // Stability keeps equally chosen translations in the order they had in the entry.
    std::stable_sort(counts.begin(), counts.end(),
                     [](const TieCounts& a, const TieCounts& b) { return a.nChosen > b.nChosen; });
    const auto first = static_cast<std::ptrdiff_t>(FirstOfNearTie(counts));
    // Brings the winner to the front and moves those before it back by one: with first = 2, A B C
    // D becomes C A B D.
    std::rotate(counts.begin(), counts.begin() + first, counts.begin() + first + 1);
    std::vector<std::string> items;
    for (const TieCounts& c : counts) {
        // place still points into the unsorted items, and each occurs once, so no string is moved
        // from twice.
        items.push_back(std::move(entry.items[c.place]));
    }
    entry.items.swap(items);
}

}  // namespace

ReadResult MergeExtraEntries(const std::string& path, const ExtraOptions& options,
                             std::vector<SourceEntry>& entries, ExtraStats& stats) {
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // If a headword occurs twice in entries, the first one is kept and receives the additions.
        index.try_emplace(entries[i].headword, i);
    }
    std::vector<SourceEntry> extra;
    // The second source is read whole before entries is touched, so a failed read leaves entries
    // as it was.
    ReadResult r = ReadTsv(path, extra);
    if (!r.ok) {
        return r;
    }
    for (SourceEntry& e : extra) {
        const auto found = index.find(e.headword);
        const bool bThere = found != index.end();
        // New turns away headwords already there, Existing those that are not; All lets both
        // through.
        if (bThere ? options.which == ExtraHeadwords::New
                   : options.which == ExtraHeadwords::Existing) {
            ++stats.nHeadwordsLeft;
            continue;
        }
        if (!bThere) {
            // Must come before the push_back: the size is then the new entry's index, and e still
            // has its headword. A later line with the same headword finds this entry, and under
            // New is left out.
            index.emplace(e.headword, entries.size());
            ++stats.nNewHeadwords;
            entries.push_back(std::move(e));
            continue;
        }
        const auto it = found;
        SourceEntry& to = entries[it->second];
        std::unordered_set<std::string> have(to.items.begin(), to.items.end());
        for (std::string& item : e.items) {
            // Items already present are counted even when the entry is full; an empty item, or one
            // beyond maxItems, is dropped uncounted.
            if (have.count(item) != 0) {
                ++stats.nAlreadyThere;
            } else if (to.items.size() < options.maxItems && !item.empty()) {
                // Inserted before the move below empties item; this also catches a repeat within
                // the same line.
                have.insert(item);
                to.items.push_back(std::move(item));
                ++stats.nAddedToExisting;
            }
        }
        // Sorts the whole entry, so its earlier translations may change places too, even if
        // nothing was added.
        if (options.weights != nullptr) {
            SortByChoice(*options.weights, options.invert, to);
        }
    }
    return {true, {}};
}

}  // namespace lxdict
