// The order of a headword's translations, and translations added from a second source, for
// `lxdict build --from apertium --order FILE --extra FILE`.
//
// The order file is made by dicts/content/order.py from Apertium's own reading of real text:
// tab-separated lines, '#' lines being comments, keys in lower case:
//   pair    SOURCE  TARGET  N   the translator chose TARGET for the source lemma N times
//   pos     SOURCE  POS     N   its tagger read the source lemma as POS N times
//   anypos  POS     N           the tagger gave POS N times in all
//   source  LEMMA   N           the source lemma's frequency
//   target  WORD    N           the word's frequency in text of the target language
//   attested SOURCE TARGET N    human translations of text with the source lemma held TARGET
//                               in N messages
// Source is the left side of the bilingual data (Basque), target the right side.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "tools/lxdict/sources.h"

namespace lxdict {

struct TranslationWeights {
    std::unordered_map<std::string, std::uint64_t> pairs;     // "source\ttarget"
    std::unordered_map<std::string, std::uint64_t> pos;       // "source\tpos"
    std::unordered_map<std::string, std::uint64_t> anyPos;    // "pos"
    std::unordered_map<std::string, std::uint64_t> source;    // "lemma"
    std::unordered_map<std::string, std::uint64_t> target;    // "word"
    std::unordered_map<std::string, std::uint64_t> attested;  // "source\ttarget"
};

// Refuses, naming file and line, a line of an unknown kind or with a count that is no number.
ReadResult ReadTranslationWeights(const std::string& path, TranslationWeights& out);

// How far forward a translation goes: compared field by field, greater first; equal ranks
// keep the bilingual data's order. nAttested is no field of the order: it only decides a near
// tie (FirstOfNearTie).
struct TranslationRank {
    std::uint64_t nChosen = 0;    // times the translator chose it for this lemma
    std::uint64_t nPos = 0;       // the lemma's own frequency in this part of speech
    std::uint64_t nWord = 0;      // the translation's frequency in its language
    std::uint64_t nAnyPos = 0;    // the part of speech's frequency in all
    std::uint64_t nAttested = 0;  // messages whose human translation has it
    std::strong_ordering operator<=>(const TranslationRank& o) const {
        return std::tie(nChosen, nPos, nWord, nAnyPos) <=>
               std::tie(o.nChosen, o.nPos, o.nWord, o.nAnyPos);
    }
    bool operator==(const TranslationRank& o) const { return (*this <=> o) == 0; }
};

// Of translations in the order of the translator's choice, the place of the one that goes
// first: the translator's first, unless others nearly tie with it (chosen at least two fifths
// as often), where its choice between senses is not sure. Of those, the one that human
// translators wrote clearly more often (five times as often, and in at least three messages), the
// one they wrote most; where they wrote none of them, the one first in the bilingual data.
struct TieCounts {
    std::uint64_t nChosen = 0;
    std::uint64_t nAttested = 0;
    std::size_t place = 0;  // in the order before the translator's counts
};
std::size_t FirstOfNearTie(const std::vector<TieCounts>& byChoice);

// One pair of the bilingual data: the Basque side's lemma and first tag, the other side's
// lemma and the form the dictionary shows. invert: the other side is the headword, and the
// Basque lemmas are ranked by the pair counts and then by Basque frequency.
struct RankedPair {
    std::string basqueLemma;
    std::string basquePos;
    std::string otherLemma;
    std::string otherForm;
};
TranslationRank RankTranslation(const TranslationWeights& weights, bool invert,
                                const RankedPair& pair);

// Lower case of the ASCII and Latin-1 letters of UTF-8 text, as the order file's keys are.
std::string LowerUtf8(const std::string& s);

// Adds the entries of a tab-separated file (headword TAB translation,translation,...) to
// `entries`: a headword already there gets the translations it lacks after its own, up to
// maxItems in all; any other becomes a new entry. Counts what it adds. With weights, a
// translation added goes before those the translator chose less often for that headword
// (invert: the headwords are the other language's), so that an added word that the translator
// itself chooses in context comes first.
struct ExtraStats {
    std::size_t nNewHeadwords = 0;
    std::size_t nAddedToExisting = 0;  // translations added to a headword already there
    std::size_t nAlreadyThere = 0;     // translations the headword already had
    std::size_t nHeadwordsLeft = 0;    // headwords left out or left as they are, as asked
};
enum class ExtraHeadwords {
    All,       // a headword there gets what it lacks, any other is added
    New,       // only headwords not there yet are added
    Existing,  // only headwords already there get what they lack
};
struct ExtraOptions {
    std::size_t maxItems = 100;
    const TranslationWeights* weights = nullptr;
    bool invert = false;
    ExtraHeadwords which = ExtraHeadwords::All;
};
ReadResult MergeExtraEntries(const std::string& path, const ExtraOptions& options,
                             std::vector<SourceEntry>& entries, ExtraStats& stats);

}  // namespace lxdict
