// `lxdict build --from apertium`: lemma pairs from an Apertium bilingual transducer printed in
// AT&T text form by lt-print.
//
// The text holds one or more sections separated by a line "--". Each line of a section is
//   SOURCE TAB TARGET TAB INPUT TAB OUTPUT [TAB WEIGHT]   an arc, or
//   STATE [TAB WEIGHT]                                    a final state;
// the source of a section's first arc is its start state. A symbol is one character, a tag such
// as <n>, or epsilon ("ε", or "@0@" with HFST escapes, which also spell a space "@_SPACE_@").
// Every path from the start to a final state is one pair: input side the left language, output
// side the right one. A loop (numbers, punctuation) spells no lemma: the states on loops are
// left out, and the section's other paths are read.
//
// Each path is taken as soon as it is spelt, so memory holds the section being read and the
// entries kept, never the list of its paths. Before a section is spelt its paths and their
// symbols are counted per state; a section that would spell more than the bound or than the
// file's allowance is skipped whole, so the time stays linear in the input.
//
// The right side's citation form comes from its language's generator when one is given: the
// tags the bilingual data fixes are kept (chico<n><f><ND> is "chica", hermano<n><m><pl> is
// "hermanos"), its placeholders filled and the category's citation tags added.

#include "tools/lxdict/apertium.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "morph/morph.h"
#include "platform/exchange/cp1252.h"
#include "tools/lxdict/inputfile.h"
#include "tools/lxdict/letters.h"
#include "tools/lxdict/ranking.h"

namespace lxdict {
namespace {

enum class TokenKind { Epsilon, Char, Tag };

struct Token {
    TokenKind kind;
    std::string text;  // the character, in UTF-8, for Char; the symbol itself for Tag
};

bool IsValidUtf8(std::string_view s) {
    char32_t ch;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = DecodeUtf8(s, i, ch);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

// Whether a character has a byte in Windows-1252 that may stand in an entry's text: no control
// character (0x0A and 0x00 end a headword or an entry), everything printable of the code page.
bool IsEntryCharacter(char32_t ch) {
    static constexpr char32_t kUpper[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                          0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                          0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    if (ch >= 0x20 && ch < 0x7F) {
        return true;
    }
    if (ch >= 0xA0 && ch <= 0xFF) {
        return true;
    }
    for (char32_t u : kUpper) {
        if (ch == u) {
            return true;
        }
    }
    return false;
}

// The number of characters of s, or npos when one of them is not an entry character.
std::size_t Cp1252Length(std::string_view s) {
    std::size_t n = 0;
    char32_t ch;
    for (std::size_t i = 0; i < s.size(); ++n) {
        const std::size_t len = DecodeUtf8(s, i, ch);
        if (len == 0 || !IsEntryCharacter(ch)) {
            return std::string_view::npos;
        }
        i += len;
    }
    return n;
}

Token ClassifySymbol(const std::string& s) {
    if (s == "ε" || s == "@0@" || s == "@_EPSILON_SYMBOL_@") {
        return {TokenKind::Epsilon, {}};
    }
    if (s == "@_SPACE_@") {
        return {TokenKind::Char, " "};
    }
    if (s == "@_TAB_@") {
        return {TokenKind::Char, "\t"};
    }
    char32_t ch;
    if (!s.empty() && DecodeUtf8(s, 0, ch) == s.size()) {
        return {TokenKind::Char, s};
    }
    // Flag diacritics (@P.x.y@) only steer the transducer: they spell nothing, like epsilon.
    if (s.size() > 2 && s.front() == '@' && s.back() == '@') {
        return {TokenKind::Epsilon, {}};
    }
    // Tags like <n>, and any other multi-character symbol, end the lemma.
    return {TokenKind::Tag, s};
}

// '_' joins the words of a multiword; "__" starts a sense label ("herri__village") that only
// tells homographs apart. Runs of blanks become one space, none at either end.
std::string TidyLemma(const std::string& raw) {
    std::string s = raw.substr(0, raw.find("__"));
    std::string out;
    bool bPendingSpace = false;
    for (char c : s) {
        if (c == '_' || c == ' ' || c == '\t') {
            bPendingSpace = !out.empty();
            continue;
        }
        if (bPendingSpace) {
            out += ' ';
            bPendingSpace = false;
        }
        out += c;
    }
    return out;
}

// One side of a path, split as the generator reads it.
struct Side {
    std::string lemma;              // as spelt before the tags (and before a '#')
    std::string tail;               // the invariable part of a multiword, after '#'
    std::vector<std::string> tags;  // the names of the <...> symbols, in order
    bool bMarks = false;            // text after the tags, or a symbol not of the form <...>
    bool bJoined = false;           // a '+' after a tag: a further lexical unit
};

// Text before the first tag is the lemma; '#', before or after the tags, starts the invariable
// part of a multiword ("take<vblex># part"); other text after a tag is a mark. A '+' after a
// tag joins a further lexical unit: such a side has no single lemma.
Side ReadSide(const std::vector<const Token*>& tokens) {
    enum { kLemma, kTags, kTail } where = kLemma;
    bool bSawTag = false;
    Side side;
    for (const Token* t : tokens) {
        if (t->kind == TokenKind::Epsilon) {
            continue;
        }
        if (t->kind == TokenKind::Tag) {
            const std::string& s = t->text;
            if (s.size() > 2 && s.front() == '<' && s.back() == '>') {
                side.tags.push_back(s.substr(1, s.size() - 2));
            } else {
                side.bMarks = true;
            }
            where = kTags;
            bSawTag = true;
            continue;
        }
        if (t->text == "#") {
            where = kTail;
            continue;
        }
        if (t->text == "+" && bSawTag) {
            side.bJoined = true;
            return side;
        }
        if (where == kLemma) {
            side.lemma += t->text;
        } else if (where == kTail) {
            side.tail += t->text;
        } else {
            side.bMarks = true;
        }
    }
    return side;
}

std::string PlainOf(const Side& side) {
    return side.bJoined ? std::string() : TidyLemma(side.lemma + side.tail);
}

// ---- citation forms -------------------------------------------------------------------------
//
// A generator spells only complete tag sequences. The bilingual data fixes some tags (the
// gender of chico<n><f>, the plural of hermano<n><m><pl>), marks others to be decided by the
// context (<GD>, <ND>) and leaves the rest out (an English noun's number, a verb's form).
// Found by trying Apertium's English and Spanish generators: placeholders take the citation
// value first, and a slot the data leaves out is first tried without a tag (English adjectives
// and nouns have no gender), then with the citation values. Only forms the generator accepts
// count, so one table serves both languages.

struct SlotRule {
    std::string_view placeholder;               // the data's "decided later" tag, or empty
    std::vector<std::string_view> members;      // the tags that fill the slot
    std::vector<std::string_view> fills;        // tried, in order, for the placeholder
    std::vector<std::string_view> whenMissing;  // tried, in order, when no member is there
};

const SlotRule kGender = {
    "GD", {"m", "f", "mf", "nt", "GD"}, {"m", "mf", "f", "nt"}, {"", "m", "mf", "f", "nt"}};
const SlotRule kNumber = {
    "ND", {"sg", "pl", "sp", "ND"}, {"sg", "sp", "pl"}, {"", "sg", "sp", "pl"}};
const SlotRule kVerbForm = {{},
                            {"inf", "pres", "past", "pp", "ger", "pri", "pii", "pis", "ifi", "fti",
                             "cni", "prs", "fts", "imp", "pprs", "subs"},
                            {},
                            {"inf", ""}};

// The slots a category's citation form fills; other categories (adverbs, prepositions,
// conjunctions, interjections) are spelt with the data's tags as they are.
std::vector<const SlotRule*> SlotsOf(std::string_view category) {
    static const std::string_view kNominal[] = {"n",      "np",  "adj", "adjant", "det",
                                                "predet", "prn", "num", "rel"};
    static const std::string_view kVerbal[] = {"vblex", "vbser", "vbhaver",
                                               "vbmod", "vaux",  "vbdo"};
    for (std::string_view c : kNominal) {
        if (c == category) {
            return {&kGender, &kNumber};
        }
    }
    for (std::string_view c : kVerbal) {
        if (c == category) {
            return {&kVerbForm};
        }
    }
    return {};
}

// One slot to decide: the values to try, put in place of tag nAt, or (bInsert) before it.
struct Choice {
    std::size_t nAt;
    bool bInsert;
    const std::vector<std::string_view>* values;
};

bool IsMember(const SlotRule& rule, const std::string& tag) {
    return std::find(rule.members.begin(), rule.members.end(), tag) != rule.members.end();
}

// The choices of a side: its category's slots, and any placeholder outside them. A missing
// slot's tag goes after the tags, but before those of the slots after it (gender before
// number).
std::vector<Choice> ChoicesOf(const std::vector<std::string>& tags) {
    std::vector<const SlotRule*> rules = SlotsOf(tags.front());
    for (const SlotRule* rule : {&kGender, &kNumber}) {
        const bool bListed = std::find(rules.begin(), rules.end(), rule) != rules.end();
        if (!bListed && std::find(tags.begin(), tags.end(), rule->placeholder) != tags.end()) {
            rules.push_back(rule);
        }
    }
    std::vector<Choice> choices;
    for (std::size_t r = 0; r < rules.size(); ++r) {
        const SlotRule& rule = *rules[r];
        auto at = [&](const SlotRule& other) {
            return static_cast<std::size_t>(
                std::find_if(tags.begin() + 1, tags.end(),
                             [&](const std::string& t) { return IsMember(other, t); }) -
                tags.begin());
        };
        const std::size_t nAt = at(rule);
        if (nAt == tags.size()) {
            std::size_t nBefore = tags.size();
            for (std::size_t later = r + 1; later < rules.size(); ++later) {
                nBefore = std::min(nBefore, at(*rules[later]));
            }
            choices.push_back({nBefore, true, &rule.whenMissing});
        } else if (tags[nAt] == rule.placeholder) {
            choices.push_back({nAt, false, &rule.fills});
        }
    }
    return choices;
}

// Whether the generator's stream format could read the text as it stands.
bool IsPlainStreamText(std::string_view s) {
    return s.find_first_of("^$/<>@\\[]{}*+#~") == std::string_view::npos;
}

// The lexical form with the values picked for each choice; an empty value is no tag.
std::string SpellForm(const Side& side, const std::string& lemma,
                      const std::vector<Choice>& choices, const std::vector<std::size_t>& aPick) {
    auto tag = [](std::string_view t) {
        std::string text;
        if (!t.empty()) {
            text.append("<").append(t).append(">");
        }
        return text;
    };
    auto insertedAt = [&](std::size_t i) {
        std::string text;
        for (std::size_t c = 0; c < choices.size(); ++c) {
            if (choices[c].bInsert && choices[c].nAt == i) {
                text += tag((*choices[c].values)[aPick[c]]);
            }
        }
        return text;
    };
    std::string form = lemma;
    for (std::size_t i = 0; i < side.tags.size(); ++i) {
        form += insertedAt(i);
        std::string_view value = side.tags[i];
        for (std::size_t c = 0; c < choices.size(); ++c) {
            if (!choices[c].bInsert && choices[c].nAt == i) {
                value = (*choices[c].values)[aPick[c]];
            }
        }
        form += tag(value);
    }
    form += insertedAt(side.tags.size());
    return side.tail.empty() ? form : form + "#" + side.tail;
}

// Every combination of the choices' values, the first choice varying slowest.
std::vector<std::string> FormsOf(const Side& side, const std::string& lemma) {
    const std::vector<Choice> choices = ChoicesOf(side.tags);
    std::vector<std::size_t> aPick(choices.size(), 0);
    std::vector<std::string> forms;
    for (;;) {
        forms.push_back(SpellForm(side, lemma, choices, aPick));
        std::size_t i = choices.size();
        while (i > 0 && ++aPick[i - 1] == choices[i - 1].values->size()) {
            aPick[--i] = 0;
        }
        if (i == 0) {
            return forms;
        }
    }
}

// Whether a generator could read the side at all: one lemma, tags of the <...> kind only, and
// no character that its stream format reserves.
bool IsGenerable(const Side& side) {
    const std::string lemma = side.lemma.substr(0, side.lemma.find("__"));
    return !side.bJoined && !side.bMarks && !side.tags.empty() && !TidyLemma(lemma).empty() &&
           IsPlainStreamText(lemma) && IsPlainStreamText(side.tail);
}

// A determiner's masculine singular is the form it takes before a noun (Spanish "algún",
// "un"), not its citation form: where the data leaves its gender or number to the context, its
// lemma ("alguno", "uno") is the citation form.
bool LemmaIsCitation(const Side& side) {
    if (side.tags.front() != "det" && side.tags.front() != "predet") {
        return false;
    }
    return std::any_of(side.tags.begin(), side.tags.end(), [](const std::string& t) {
        return t == kGender.placeholder || t == kNumber.placeholder;
    });
}

std::vector<std::string> CitationFormsOf(const Side& side) {
    if (!IsGenerable(side) || LemmaIsCitation(side)) {
        return {};
    }
    return FormsOf(side, side.lemma.substr(0, side.lemma.find("__")));
}

struct Arc {
    int nTarget;
    int nInput;  // symbol ids
    int nOutput;
    int nLine;
};

// States are renumbered densely in the order met, so that a large state number in a damaged
// file costs no more memory than a small one.
struct Section {
    int nStart = -1;                      // dense number of the start state
    std::vector<std::vector<Arc>> aArcs;  // by dense source state, in file order
    std::vector<bool> aFinal;
    std::unordered_map<int, int> denseOf;  // state number in the file -> dense number

    int Dense(int state) {
        auto [it, inserted] = denseOf.try_emplace(state, static_cast<int>(aArcs.size()));
        if (inserted) {
            aArcs.emplace_back();
            aFinal.push_back(false);
        }
        return it->second;
    }
};

// The paths from each state to a final state, and the symbols they spell in all; both
// saturate just above the caps.
struct PathCounts {
    std::vector<std::size_t> aPaths;  // by dense state
    std::size_t nSymbols = 0;         // of the paths from the start
};

class AttReader {
  public:
    AttReader(const std::string& path, const ApertiumReadOptions& options, ApertiumStats& stats)
        : path_(path), options_(options), stats_(stats) {}

    ReadResult Read(std::vector<SourceEntry>& out);

  private:
    ReadResult Fail(int line, const std::string& reason) const {
        return {false, path_ + ":" + std::to_string(line) + ": " + reason};
    }
    int Intern(const std::string& s);
    bool ParseState(const std::string& field, int& state) const;
    ReadResult ParseLine(const std::string& line, int nLine, Section& section);
    void FinishSection(Section& section, std::size_t nBytesRead);
    std::size_t DropLoops(Section& section) const;
    PathCounts CountPaths(const Section& section, std::size_t nMaxPaths,
                          std::size_t nMaxSymbols) const;
    void SpellPaths(const Section& section, const std::vector<std::size_t>& aPaths);
    void TakePath(const std::vector<const Token*>& inputs, const std::vector<const Token*>& outputs,
                  int nLine);
    std::string CitationOf(const Side& side, const std::string& plain);
    std::vector<std::string> OtherPronounForms(const Side& side, const std::string& first);
    void AddPair(const std::string& left, const std::string& right, int nLine,
                 const TranslationRank& rank);
    void SortByRank();

    std::string path_;
    const ApertiumReadOptions& options_;
    ApertiumStats& stats_;
    std::vector<Token> tokens_;
    std::unordered_map<std::string, int> symbolIds_;
    std::vector<SourceEntry>* out_ = nullptr;
    std::size_t nBase_ = 0;  // entries of out read before this file
    std::unordered_map<std::string, std::size_t> headwordIndex_;
    // by headword: each translation's place in its items, and the items' ranks
    std::vector<std::unordered_map<std::string, std::size_t>> seenItems_;
    std::vector<std::vector<TranslationRank>> ranks_;
};

int AttReader::Intern(const std::string& s) {
    auto [it, inserted] = symbolIds_.try_emplace(s, static_cast<int>(tokens_.size()));
    if (inserted) {
        tokens_.push_back(ClassifySymbol(s));
    }
    return it->second;
}

// At most nine digits, so that every state number fits an int.
bool AttReader::ParseState(const std::string& field, int& state) const {
    if (field.empty() || field.size() > 9) {
        return false;
    }
    long n = 0;
    for (char c : field) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + (c - '0');
    }
    state = static_cast<int>(n);
    return true;
}

// lt-print ends each line with a tab after the weight.
std::vector<std::string> SplitAttLine(const std::string& line) {
    std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() > 1 && fields.back().empty()) {
        fields.pop_back();
    }
    return fields;
}

ReadResult AttReader::ParseLine(const std::string& line, int nLine, Section& section) {
    const std::vector<std::string> fields = SplitAttLine(line);
    int source = 0;
    if (!ParseState(fields[0], source)) {
        return Fail(nLine, "expected a state number, found \"" + SafeQuote(fields[0]) + "\"");
    }
    if (fields.size() <= 2) {
        section.aFinal[section.Dense(source)] = true;
        return {true, {}};
    }
    if (fields.size() != 4 && fields.size() != 5) {
        return Fail(nLine, "expected 4 or 5 tab-separated fields on an arc, found " +
                               std::to_string(fields.size()));
    }
    int target = 0;
    if (!ParseState(fields[1], target)) {
        return Fail(nLine,
                    "expected a target state number, found \"" + SafeQuote(fields[1]) + "\"");
    }
    if (!IsValidUtf8(fields[2]) || !IsValidUtf8(fields[3]) || fields[2].empty() ||
        fields[3].empty()) {
        return Fail(nLine, "a symbol is empty or not valid UTF-8");
    }
    const int from = section.Dense(source);
    const int to = section.Dense(target);
    if (section.nStart < 0) {
        section.nStart = from;
    }
    section.aArcs[from].push_back({to, Intern(fields[2]), Intern(fields[3]), nLine});
    return {true, {}};
}

// The states that lie on a loop (Tarjan's strongly connected components, iteratively, from the
// start) lose their arcs, and so do the arcs towards them: what is left spells the section's
// paths that take no loop. A loop spells a number, a run of punctuation or a pattern of any
// letters, never one lemma, and cutting it anywhere less would leave its letters to combine
// without end. Returns how many states were on loops.
std::size_t AttReader::DropLoops(Section& section) const {
    const std::size_t n = section.aArcs.size();
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> aIndex(n, kNone);
    std::vector<std::size_t> aLow(n, 0);
    std::vector<bool> aOnStack(n, false);
    std::vector<bool> aLooping(n, false);
    std::vector<int> open;  // Tarjan's stack of states
    std::vector<std::pair<int, std::size_t>> work{{section.nStart, 0}};
    std::size_t nNext = 0;
    aIndex[section.nStart] = aLow[section.nStart] = nNext++;
    open.push_back(section.nStart);
    aOnStack[section.nStart] = true;
    while (!work.empty()) {
        auto& [v, i] = work.back();
        const auto& arcs = section.aArcs[v];
        if (i < arcs.size()) {
            const int w = arcs[i++].nTarget;
            if (w == v) {
                aLooping[v] = true;
            }
            if (aIndex[w] == kNone) {
                aIndex[w] = aLow[w] = nNext++;
                open.push_back(w);
                aOnStack[w] = true;
                work.push_back({w, 0});
            } else if (aOnStack[w]) {
                aLow[v] = std::min(aLow[v], aIndex[w]);
            }
            continue;
        }
        const int done = v;
        work.pop_back();
        if (!work.empty()) {
            aLow[work.back().first] = std::min(aLow[work.back().first], aLow[done]);
        }
        if (aLow[done] != aIndex[done]) {
            continue;
        }
        // done is the root of a component: it loops when it has more than one state
        const bool bLoop = open.back() != done;
        for (int w = -1; w != done;) {
            w = open.back();
            open.pop_back();
            aOnStack[w] = false;
            aLooping[w] = aLooping[w] || bLoop;
        }
    }
    std::size_t nLooping = 0;
    for (std::size_t state = 0; state < n; ++state) {
        nLooping += aLooping[state] ? 1 : 0;
        // the start keeps its paths that go round none of its loops
        if (aLooping[state] && static_cast<int>(state) != section.nStart) {
            section.aArcs[state].clear();
            section.aFinal[state] = false;
        }
        std::erase_if(section.aArcs[state], [&](const Arc& arc) { return aLooping[arc.nTarget]; });
    }
    return nLooping;
}

// The number of paths of an acyclic section and the symbols they spell, counted per state
// without walking them, so that a section with too many is refused before any is spelt.
PathCounts AttReader::CountPaths(const Section& section, std::size_t nMaxPaths,
                                 std::size_t nMaxSymbols) const {
    constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    PathCounts counts;
    counts.aPaths.assign(section.aArcs.size(), kUnknown);
    std::vector<std::size_t> aSymbols(section.aArcs.size(), 0);
    std::vector<std::pair<int, std::size_t>> stack{{section.nStart, 0}};
    while (!stack.empty()) {
        auto& [state, next] = stack.back();
        const auto& arcs = section.aArcs[state];
        if (next < arcs.size()) {
            const int target = arcs[next++].nTarget;
            if (counts.aPaths[target] == kUnknown) {
                stack.push_back({target, 0});
            }
            continue;
        }
        std::size_t nPaths = section.aFinal[state] ? 1 : 0;
        std::size_t nSymbols = 0;
        for (const Arc& arc : arcs) {
            const std::size_t p = counts.aPaths[arc.nTarget];
            nPaths = std::min(nPaths + p, nMaxPaths + 1);
            // each path through the arc spells its symbol once more
            nSymbols = std::min(nSymbols + aSymbols[arc.nTarget] + p, nMaxSymbols + 1);
        }
        counts.aPaths[state] = nPaths;
        aSymbols[state] = nSymbols;
        stack.pop_back();
    }
    counts.nSymbols = aSymbols[section.nStart];
    return counts;
}

// Every path of an acyclic section, in the order of the arcs in the file, each taken as soon
// as it is spelt. Arcs towards no final state are not entered, so every step spells a part of
// some path: the walk costs no more than the symbols counted.
void AttReader::SpellPaths(const Section& section, const std::vector<std::size_t>& aPaths) {
    struct Frame {
        int nState;
        std::size_t nNext;
    };
    std::vector<Frame> stack{{section.nStart, 0}};
    std::vector<const Token*> inputs;
    std::vector<const Token*> outputs;
    while (!stack.empty()) {
        Frame& top = stack.back();
        const auto& arcs = section.aArcs[top.nState];
        if (top.nNext == arcs.size() || stack.size() > kApertiumMaxPathSymbols) {
            stack.pop_back();
            if (!inputs.empty()) {
                inputs.pop_back();
                outputs.pop_back();
            }
            continue;
        }
        const Arc& arc = arcs[top.nNext++];
        if (aPaths[arc.nTarget] == 0) {
            continue;
        }
        inputs.push_back(&tokens_[arc.nInput]);
        outputs.push_back(&tokens_[arc.nOutput]);
        stack.push_back({arc.nTarget, 0});
        if (section.aFinal[arc.nTarget]) {
            TakePath(inputs, outputs, arc.nLine);
        }
    }
}

// The left side stays a plain lemma (Basque has no generator); the right side is its citation
// form when a generator is given. Made headwords, the other forms of a pronoun whose gender or
// number the data leaves open are headwords too (hura: he, and she and it).
void AttReader::TakePath(const std::vector<const Token*>& inputs,
                         const std::vector<const Token*>& outputs, int nLine) {
    const std::string left = PlainOf(ReadSide(inputs));
    const Side rightSide = ReadSide(outputs);
    const std::vector<std::string>& wanted = options_.partsOfSpeech;
    if (!wanted.empty() &&
        (rightSide.tags.empty() ||
         std::find(wanted.begin(), wanted.end(), rightSide.tags.front()) == wanted.end())) {
        ++stats_.nOtherPos;
        return;
    }
    std::string right = PlainOf(rightSide);
    std::vector<std::string> others;
    if (!left.empty() && !right.empty() && options_.generate) {
        right = CitationOf(rightSide, right);
        if (options_.invert && !rightSide.tags.empty() && rightSide.tags.front() == "prn") {
            others = OtherPronounForms(rightSide, right);
        }
    }
    TranslationRank rank;
    if (options_.weights != nullptr && !left.empty() && !right.empty()) {
        const Side leftSide = ReadSide(inputs);
        rank = RankTranslation(*options_.weights, options_.invert,
                               {left, leftSide.tags.empty() ? std::string() : leftSide.tags[0],
                                PlainOf(rightSide), right});
    }
    AddPair(left, right, nLine, rank);
    for (const std::string& other : others) {
        AddPair(left, other, nLine, rank);
    }
}

// The forms after the first that the generator spells for a side's open gender and number,
// each once.
std::vector<std::string> AttReader::OtherPronounForms(const Side& side, const std::string& first) {
    std::vector<std::string> forms;
    if (!IsGenerable(side)) {
        return forms;
    }
    for (const std::string& form : CitationFormsOf(side)) {
        std::optional<std::string> spelt = options_.generate(form);
        if (!spelt) {
            continue;
        }
        std::erase(*spelt, '~');
        const std::string tidy = TidyLemma(*spelt);
        if (spelt->find_first_of("#@<>^$\\") == std::string::npos && !tidy.empty() &&
            tidy != first && std::find(forms.begin(), forms.end(), tidy) == forms.end()) {
            forms.push_back(tidy);
        }
    }
    return forms;
}

// The first form the generator accepts, or the plain lemma, counted, when it accepts none.
std::string AttReader::CitationOf(const Side& side, const std::string& plain) {
    if (!IsGenerable(side)) {
        ++stats_.nNoForm;
        return plain;
    }
    for (const std::string& form : CitationFormsOf(side)) {
        std::optional<std::string> spelt = options_.generate(form);
        if (!spelt) {
            continue;
        }
        // '~' marks where a post-generator would act; without one it stands for nothing
        std::erase(*spelt, '~');
        // the generator's marks of an unknown form, or of a form it spelt only in part
        if (spelt->find_first_of("#@<>^$\\") == std::string::npos && !TidyLemma(*spelt).empty()) {
            ++stats_.nGenerated;
            return TidyLemma(*spelt);
        }
    }
    if (!LemmaIsCitation(side)) {
        ++stats_.nNotGenerated;
    }
    return plain;
}

// A translation met again keeps its first place and the greater of its ranks.
void AttReader::AddPair(const std::string& left, const std::string& right, int nLine,
                        const TranslationRank& rank) {
    const std::string& headword = options_.invert ? right : left;
    const std::string& item = options_.invert ? left : right;
    // a side without a letter is a number or punctuation, spelt by a section that loops
    auto hasLetter = [](const std::string& s) {
        char32_t ch = 0;
        for (std::size_t i = 0, len = 0; i < s.size(); i += len) {
            len = std::max<std::size_t>(DecodeUtf8(s, i, ch), 1);
            // ASCII letters, and from U+00C0 on all but the signs x and ÷
            if ((ch < 0x80 && std::isalpha(static_cast<int>(ch))) ||
                (ch >= 0xC0 && ch != 0xD7 && ch != 0xF7)) {
                return true;
            }
        }
        return false;
    };
    if (!hasLetter(headword) || !hasLetter(item)) {
        ++stats_.nNoLemma;
        return;
    }
    const std::size_t nHead = Cp1252Length(headword);
    const std::size_t nItem = Cp1252Length(item);
    if (nHead == std::string_view::npos || nItem == std::string_view::npos) {
        ++stats_.nNotCp1252;
        stats_.letters.Add(nHead == std::string_view::npos ? headword : item);
        return;
    }
    if (nHead > kApertiumMaxHeadword || nItem > kApertiumMaxItem) {
        ++stats_.nTooLong;
        return;
    }
    if (item.find(',') != std::string::npos) {
        ++stats_.nComma;
        return;
    }
    // Indexes count from the first entry of this file: out may hold entries read before.
    auto [it, inserted] = headwordIndex_.try_emplace(headword, seenItems_.size());
    if (inserted) {
        out_->push_back({headword, {}, path_, nLine});
        seenItems_.emplace_back();
        ranks_.emplace_back();
    }
    SourceEntry& entry = (*out_)[nBase_ + it->second];
    std::vector<TranslationRank>& ranks = ranks_[it->second];
    const auto [seen, added] = seenItems_[it->second].try_emplace(item, entry.items.size());
    if (!added) {
        ++stats_.nDuplicates;
        if (seen->second < ranks.size()) {
            ranks[seen->second] = std::max(ranks[seen->second], rank);
        }
        return;
    }
    if (entry.items.size() == kApertiumMaxItems) {
        ++stats_.nOverItems;
        return;
    }
    entry.items.push_back(item);
    ranks.push_back(rank);
}

// Each headword's translations, most chosen first but for a near tie; equal ranks keep the
// data's order.
void AttReader::SortByRank() {
    std::vector<std::size_t> order;
    std::vector<TieCounts> counts;
    std::vector<std::string> items;
    for (std::size_t e = 0; e < ranks_.size(); ++e) {
        std::vector<TranslationRank>& ranks = ranks_[e];
        std::vector<std::string>& entryItems = (*out_)[nBase_ + e].items;
        order.resize(ranks.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return ranks[a] > ranks[b]; });
        counts.clear();
        for (std::size_t i : order) {
            counts.push_back({ranks[i].nChosen, ranks[i].nAttested, i});
        }
        const auto first = static_cast<std::ptrdiff_t>(FirstOfNearTie(counts));
        std::rotate(order.begin(), order.begin() + first, order.begin() + first + 1);
        items.clear();
        for (std::size_t i : order) {
            items.push_back(std::move(entryItems[i]));
        }
        entryItems.swap(items);
    }
}

void AttReader::FinishSection(Section& section, std::size_t nBytesRead) {
    ++stats_.nSections;
    if (section.nStart < 0) {
        return;  // no arcs: nothing to spell
    }
    if (const std::size_t nLoops = DropLoops(section); nLoops != 0) {
        ++stats_.nLoopingSections;
        stats_.nLoops += nLoops;
    }
    // What the file read so far allows, less what the sections before have spelt.
    const std::size_t nAllowed = kApertiumSpellingAllowance + nBytesRead - stats_.nSymbolsSpelt;
    PathCounts counts = CountPaths(section, options_.nMaxPaths, nAllowed);
    if (counts.aPaths[section.nStart] > options_.nMaxPaths) {
        // What makes a section this large is a pattern (runs of capitals, of digits) that
        // the data writes beside its words: the start's arcs towards a tenth of the bound or
        // more are left out, counted, and the rest is read when it fits.
        auto& arcs = section.aArcs[section.nStart];
        const std::size_t nBefore = arcs.size();
        std::erase_if(arcs, [&](const Arc& arc) {
            return counts.aPaths[arc.nTarget] > options_.nMaxPaths / 10;
        });
        stats_.nPatternArcs += nBefore - arcs.size();
        counts = CountPaths(section, options_.nMaxPaths, nAllowed);
    }
    const std::size_t nPaths = counts.aPaths[section.nStart];
    if (nPaths > options_.nMaxPaths) {
        ++stats_.nHugeSections;
        return;
    }
    if (counts.nSymbols > nAllowed) {
        ++stats_.nOverBudgetSections;
        return;
    }
    stats_.nPaths += nPaths;
    stats_.nSymbolsSpelt += counts.nSymbols;
    SpellPaths(section, counts.aPaths);
}

ReadResult AttReader::Read(std::vector<SourceEntry>& out) {
    InputLines in;
    std::string reason;
    if (!in.Open(path_, kMaxDictionaryBytes, reason)) {
        return {false, reason};
    }
    out_ = &out;
    nBase_ = out.size();
    Section section;
    std::string line;
    int nLine = 0;
    std::size_t nBytesRead = 0;
    bool bAny = false;
    while (in.Next(line)) {
        ++nLine;
        nBytesRead += line.size() + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        bAny = true;
        if (line == "--") {
            FinishSection(section, nBytesRead);
            section = Section{};
            continue;
        }
        ReadResult r = ParseLine(line, nLine, section);
        if (!r.ok) {
            return r;
        }
    }
    if (!in.Failed().empty()) {
        return {false, in.Failed()};
    }
    if (!bAny) {
        return Fail(nLine, "empty file: no transducer");
    }
    FinishSection(section, nBytesRead);
    if (out.size() == nBase_) {
        return Fail(nLine, stats_.nOtherPos != 0 ? "no lemma pairs of the parts of speech asked for"
                                                 : "no lemma pairs found");
    }
    if (options_.weights != nullptr) {
        SortByRank();
    }
    return {true, {}};
}

}  // namespace

namespace {

Side SideOfSymbols(const std::vector<std::string>& symbols) {
    std::vector<Token> tokens;
    tokens.reserve(symbols.size());
    for (const std::string& s : symbols) {
        tokens.push_back(ClassifySymbol(s));
    }
    std::vector<const Token*> refs;
    for (const Token& t : tokens) {
        refs.push_back(&t);
    }
    return ReadSide(refs);
}

}  // namespace

std::string PlainLemma(const std::vector<std::string>& symbols) {
    return PlainOf(SideOfSymbols(symbols));
}

std::vector<std::string> CitationForms(const std::vector<std::string>& symbols) {
    return CitationFormsOf(SideOfSymbols(symbols));
}

ReadResult ReadApertiumAttWith(const std::string& path, const ApertiumReadOptions& options,
                               std::vector<SourceEntry>& out, ApertiumStats* stats) {
    ApertiumStats local;
    AttReader reader(path, options, stats ? *stats : local);
    return reader.Read(out);
}

ReadResult ReadApertiumAttStats(const std::string& path, bool invert, std::vector<SourceEntry>& out,
                                ApertiumStats* stats, std::size_t nMaxPaths) {
    ApertiumReadOptions options;
    options.invert = invert;
    options.nMaxPaths = nMaxPaths;
    return ReadApertiumAttWith(path, options, out, stats);
}

std::string FormatApertiumStats(const std::string& path, const ApertiumStats& stats,
                                std::size_t nHeadwords) {
    std::string text = path + ": " + std::to_string(stats.nPaths) + " pairs, " +
                       std::to_string(nHeadwords) + " headwords";
    auto add = [&](std::size_t n, const char* what) {
        if (n != 0) {
            text += "; " + std::to_string(n) + " " + what;
        }
    };
    if (stats.nLoops != 0) {
        text += "; " + std::to_string(stats.nLoops) + " states on loops left out of " +
                std::to_string(stats.nLoopingSections) + " sections (their other paths kept)";
    }
    add(stats.nPatternArcs, "patterns of over a tenth of the path bound left out");
    add(stats.nHugeSections, "sections over the path bound skipped");
    add(stats.nOverBudgetSections, "sections spelling more than the file holds skipped");
    add(stats.nOtherPos, "pairs of other parts of speech left out");
    add(stats.nNoLemma, "pairs without a plain lemma skipped");
    add(stats.nNotCp1252, "pairs with characters outside Windows-1252 skipped");
    if (!stats.letters.Empty()) {
        text += " (" + stats.letters.Summary() + ")";
    }
    add(stats.nTooLong, "pairs over the length limits skipped");
    add(stats.nComma, "translations holding a comma skipped");
    add(stats.nDuplicates, "duplicate translations merged");
    add(stats.nOverItems, "translations beyond 100 dropped");
    add(stats.nGenerated, "forms spelt by the generator");
    add(stats.nNotGenerated, "forms the generator refused kept as plain lemmas");
    add(stats.nNoForm, "forms in tags no generator reads kept as plain lemmas");
    return text;
}

FormGenerator LoadApertiumGenerator(const std::string& generatorPath,
                                    const std::string& postgeneratorPath, std::string& error) {
    using lx::morph::Mode;
    // What is no regular file is refused before the loader opens it: a pipe would wait.
    auto load = [&error](const std::string& path, Mode mode, const char* what) {
        const std::string why = WhyNotAFile(path);
        std::shared_ptr<lx::morph::Transducer> t =
            why.empty() ? lx::morph::LoadTransducer(path, mode) : nullptr;
        if (!t) {
            error = path + ": cannot load the " + what + (why.empty() ? "" : " (" + why + ")");
        }
        return t;
    };
    std::shared_ptr<lx::morph::Transducer> generator =
        load(generatorPath, Mode::Generation, "generator");
    if (!generator) {
        return {};
    }
    std::shared_ptr<lx::morph::Transducer> postgenerator;
    if (!postgeneratorPath.empty()) {
        postgenerator = load(postgeneratorPath, Mode::Postgeneration, "post-generator");
        if (!postgenerator) {
            error += "; left out";
        }
    }
    return [generator, postgenerator](const std::string& utf8Form) -> std::optional<std::string> {
        std::string form;
        if (!lx::Utf8ToCp1252Strict(utf8Form, form)) {
            return std::nullopt;
        }
        std::optional<std::string> spelt =
            lx::morph::Generate(*generator, postgenerator.get(), form);
        if (!spelt) {
            return std::nullopt;
        }
        return lx::Cp1252ToUtf8(*spelt);
    };
}

ReadResult ReadApertiumAtt(const std::string& path, const ApertiumInput& how,
                           std::vector<SourceEntry>& out) {
    ApertiumReadOptions options;
    options.invert = how.invert;
    options.partsOfSpeech = how.partsOfSpeech;
    if (!how.generator.empty()) {
        std::string problem;
        options.generate = LoadApertiumGenerator(how.generator, how.postgenerator, problem);
        if (!problem.empty()) {
            std::fprintf(stderr, "lxdict: %s\n", problem.c_str());
        }
        if (!options.generate) {
            // every form is then counted as refused, and stays a plain lemma
            options.generate = [](const std::string&) { return std::optional<std::string>(); };
        }
    }
    TranslationWeights weights;
    if (!how.order.empty()) {
        ReadResult r = ReadTranslationWeights(how.order, weights);
        if (!r.ok) {
            return r;
        }
        options.weights = &weights;
    }
    ApertiumStats stats;
    const std::size_t nBefore = out.size();
    ReadResult r = ReadApertiumAttWith(path, options, out, &stats);
    if (r.ok) {
        std::fprintf(stderr, "lxdict: %s\n",
                     FormatApertiumStats(path, stats, out.size() - nBefore).c_str());
    }
    return r;
}

ReadResult ReadApertiumAtt(const std::string& path, bool invert, std::vector<SourceEntry>& out) {
    ApertiumInput how;
    how.invert = invert;
    return ReadApertiumAtt(path, how, out);
}

}  // namespace lxdict
