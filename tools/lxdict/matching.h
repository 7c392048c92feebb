// Matching beyond the program's exact look-up, for `find --match`: headwords that begin with a
// word, and headwords a few edits away from it. Both compare texts as the dictionary's own
// collation does (case, accents, spaces and punctuation folded away; CH and LL one letter
// under the digraph collation), through the sort keys of its letters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/lxdict/answer.h"

namespace lxdict {

// The sort keys of a text's letters (Windows-1252), in order, the ignored ones left out.
std::string CollationKeys(const char* text, bool digraph);

// The edits (a letter added, removed or changed, or two neighbours swapped) from one key
// sequence to the other; limit + 1 once they are known to exceed limit.
int EditDistance(const std::string& a, const std::string& b, int limit);

// The most edits a fuzzy match of a word of these many letters may be from it: one for short
// words, where two edits reach too many unrelated ones, else two.
int FuzzyLimit(std::size_t letters);

// In the engine's current dictionary (open): the headwords that begin with word, in the
// dictionary's order, each text once, at most max of them.
std::vector<Match> PrefixMatches(const std::string& word, std::size_t max);
// Every headword of the engine's current dictionary (open) with its sort keys, in the
// dictionary's order: read once for the fuzzy matches of many words.
struct KeyedHeadwords {
    bool digraph = false;
    std::vector<std::string> texts;  // Windows-1252
    std::vector<std::string> keys;   // CollationKeys of each
};
KeyedHeadwords ReadKeyedHeadwords();

// The headwords within FuzzyLimit edits of word, the closest first and then in the
// dictionary's order, each text once, at most max of them.
std::vector<Match> FuzzyMatches(const std::string& word, const KeyedHeadwords& all,
                                std::size_t max);

}  // namespace lxdict
