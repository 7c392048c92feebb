// `lxdict build --from apertium`: lemma pairs from an Apertium bilingual transducer printed in
// AT&T text form by lt-print.
//
// The text holds one or more sections separated by a line "--". Each line of a section is
//   SOURCE TAB TARGET TAB INPUT TAB OUTPUT [TAB WEIGHT]   an arc, or
//   STATE [TAB WEIGHT]                                    a final state;
// the source of a section's first arc is its start state. A symbol is one character, a tag such
// as <n>, or epsilon ("ε", or "@0@" with HFST escapes, which also spell a space "@_SPACE_@").
// Every path from the start to a final state is one pair: input side the left language, output
// side the right one. Sections that loop (numbers, punctuation) spell no lemmas and are skipped.

#include "tools/lxdict/apertium.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace lxdict {
namespace {

enum class TokenKind { Epsilon, Char, Tag };

struct Token {
    TokenKind kind;
    std::string text;  // the character, in UTF-8, for Char
};

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when malformed.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& ch) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = b0 < 0x80           ? 1
                      : (b0 >> 5) == 0x6  ? 2
                      : (b0 >> 4) == 0xE  ? 3
                      : (b0 >> 3) == 0x1E ? 4
                                          : 0;
    if (len == 0 || i + len > s.size()) {
        return 0;
    }
    ch = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        ch = (ch << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < kMin[len] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return 0;
    }
    return len;
}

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
    return {TokenKind::Tag, {}};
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

// The lemma of one side. Text before the first tag is the lemma; after a tag, '#' brings back
// the invariable part of a multiword ("take<vblex># part"), other text is a mark and dropped.
// A '+' after a tag joins a further lexical unit: such a side has no single lemma.
std::string LemmaOfTokens(const std::vector<const Token*>& tokens) {
    std::string raw;
    bool bInLemma = true;
    bool bSawTag = false;
    for (const Token* t : tokens) {
        if (t->kind == TokenKind::Epsilon) {
            continue;
        }
        if (t->kind == TokenKind::Tag) {
            bInLemma = false;
            bSawTag = true;
            continue;
        }
        if (t->text == "#") {
            bInLemma = true;
            continue;
        }
        if (t->text == "+" && bSawTag) {
            return {};
        }
        if (bInLemma) {
            raw += t->text;
        }
    }
    return TidyLemma(raw);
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

class AttReader {
  public:
    AttReader(const std::string& path, bool invert, ApertiumStats& stats, std::size_t nMaxPaths)
        : path_(path), invert_(invert), stats_(stats), nMaxPaths_(nMaxPaths) {}

    ReadResult Read(std::vector<SourceEntry>& out);

  private:
    ReadResult Fail(int line, const std::string& reason) const {
        return {false, path_ + ":" + std::to_string(line) + ": " + reason};
    }
    int Intern(const std::string& s);
    bool ParseState(const std::string& field, int& state) const;
    ReadResult ParseLine(const std::string& line, int nLine, Section& section);
    void FinishSection(const Section& section);
    bool HasCycle(const Section& section) const;
    std::size_t CountPaths(const Section& section, std::size_t cap) const;
    void CollectPaths(const Section& section,
                      std::vector<std::pair<std::string, std::string>>& pairs,
                      std::vector<int>& lines);
    void AddPair(const std::string& left, const std::string& right, int nLine);

    std::string path_;
    bool invert_;
    ApertiumStats& stats_;
    std::size_t nMaxPaths_;
    std::vector<Token> tokens_;
    std::unordered_map<std::string, int> symbolIds_;
    std::vector<SourceEntry>* out_ = nullptr;
    std::size_t nBase_ = 0;  // entries of out read before this file
    std::unordered_map<std::string, std::size_t> headwordIndex_;
    std::vector<std::unordered_set<std::string>> seenItems_;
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

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) {
            break;
        }
        start = tab + 1;
    }
    // lt-print ends each line with a tab after the weight.
    if (fields.size() > 1 && fields.back().empty()) {
        fields.pop_back();
    }
    return fields;
}

ReadResult AttReader::ParseLine(const std::string& line, int nLine, Section& section) {
    const std::vector<std::string> fields = SplitTabs(line);
    int source = 0;
    if (!ParseState(fields[0], source)) {
        return Fail(nLine, "expected a state number, found \"" + fields[0] + "\"");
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
        return Fail(nLine, "expected a target state number, found \"" + fields[1] + "\"");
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

// Iterative depth-first search from the start: a state met again while still on the path
// closes a cycle.
bool AttReader::HasCycle(const Section& section) const {
    enum : unsigned char { kNew, kOnPath, kDone };
    std::vector<unsigned char> aColour(section.aArcs.size(), kNew);
    std::vector<std::pair<int, std::size_t>> stack{{section.nStart, 0}};
    aColour[section.nStart] = kOnPath;
    while (!stack.empty()) {
        auto& [state, next] = stack.back();
        const auto& arcs = section.aArcs[state];
        if (next == arcs.size()) {
            aColour[state] = kDone;
            stack.pop_back();
            continue;
        }
        const int target = arcs[next++].nTarget;
        if (aColour[target] == kOnPath) {
            return true;
        }
        if (aColour[target] == kNew) {
            aColour[target] = kOnPath;
            stack.push_back({target, 0});
        }
    }
    return false;
}

// The number of paths of an acyclic section, counted per state without walking them, so that
// a section with too many is refused before any is spelt. Saturates just above cap.
std::size_t AttReader::CountPaths(const Section& section, std::size_t cap) const {
    constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::vector<std::size_t> aPaths(section.aArcs.size(), kUnknown);
    std::vector<std::pair<int, std::size_t>> stack{{section.nStart, 0}};
    while (!stack.empty()) {
        auto& [state, next] = stack.back();
        const auto& arcs = section.aArcs[state];
        if (next < arcs.size()) {
            const int target = arcs[next++].nTarget;
            if (aPaths[target] == kUnknown) {
                stack.push_back({target, 0});
            }
            continue;
        }
        std::size_t n = section.aFinal[state] ? 1 : 0;
        for (const Arc& arc : arcs) {
            n = std::min(n + aPaths[arc.nTarget], cap + 1);
        }
        aPaths[state] = n;
        stack.pop_back();
    }
    return aPaths[section.nStart];
}

// Every path of an acyclic section, in the order of the arcs in the file, as its two lemmas.
void AttReader::CollectPaths(const Section& section,
                             std::vector<std::pair<std::string, std::string>>& pairs,
                             std::vector<int>& lines) {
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
        inputs.push_back(&tokens_[arc.nInput]);
        outputs.push_back(&tokens_[arc.nOutput]);
        stack.push_back({arc.nTarget, 0});
        if (section.aFinal[arc.nTarget]) {
            pairs.emplace_back(LemmaOfTokens(inputs), LemmaOfTokens(outputs));
            lines.push_back(arc.nLine);
        }
    }
}

void AttReader::AddPair(const std::string& left, const std::string& right, int nLine) {
    const std::string& headword = invert_ ? right : left;
    const std::string& item = invert_ ? left : right;
    if (headword.empty() || item.empty()) {
        ++stats_.nNoLemma;
        return;
    }
    const std::size_t nHead = Cp1252Length(headword);
    const std::size_t nItem = Cp1252Length(item);
    if (nHead == std::string_view::npos || nItem == std::string_view::npos) {
        ++stats_.nNotCp1252;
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
    }
    SourceEntry& entry = (*out_)[nBase_ + it->second];
    if (!seenItems_[it->second].insert(item).second) {
        ++stats_.nDuplicates;
        return;
    }
    if (entry.items.size() == kApertiumMaxItems) {
        ++stats_.nOverItems;
        return;
    }
    entry.items.push_back(item);
}

void AttReader::FinishSection(const Section& section) {
    ++stats_.nSections;
    if (section.nStart < 0) {
        return;  // no arcs: nothing to spell
    }
    if (HasCycle(section)) {
        ++stats_.nLoopingSections;
        return;
    }
    const std::size_t nPaths = CountPaths(section, nMaxPaths_);
    if (nPaths > nMaxPaths_) {
        ++stats_.nHugeSections;
        return;
    }
    stats_.nPaths += nPaths;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<int> lines;
    CollectPaths(section, pairs, lines);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        AddPair(pairs[i].first, pairs[i].second, lines[i]);
    }
}

ReadResult AttReader::Read(std::vector<SourceEntry>& out) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        return {false, path_ + ":0: cannot open: " + std::strerror(errno)};
    }
    out_ = &out;
    nBase_ = out.size();
    Section section;
    std::string line;
    int nLine = 0;
    bool bAny = false;
    while (std::getline(in, line)) {
        ++nLine;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        bAny = true;
        if (line == "--") {
            FinishSection(section);
            section = Section{};
            continue;
        }
        ReadResult r = ParseLine(line, nLine, section);
        if (!r.ok) {
            return r;
        }
    }
    if (in.bad()) {
        return Fail(nLine, "read error");
    }
    if (!bAny) {
        return Fail(nLine, "empty file: no transducer");
    }
    FinishSection(section);
    if (out.size() == nBase_) {
        return Fail(nLine, "no lemma pairs found");
    }
    return {true, {}};
}

}  // namespace

std::string PlainLemma(const std::vector<std::string>& symbols) {
    std::vector<Token> tokens;
    tokens.reserve(symbols.size());
    for (const std::string& s : symbols) {
        tokens.push_back(ClassifySymbol(s));
    }
    std::vector<const Token*> refs;
    for (const Token& t : tokens) {
        refs.push_back(&t);
    }
    return LemmaOfTokens(refs);
}

ReadResult ReadApertiumAttStats(const std::string& path, bool invert, std::vector<SourceEntry>& out,
                                ApertiumStats* stats, std::size_t nMaxPaths) {
    ApertiumStats local;
    AttReader reader(path, invert, stats ? *stats : local, nMaxPaths);
    return reader.Read(out);
}

std::string FormatApertiumStats(const std::string& path, const ApertiumStats& s,
                                std::size_t nHeadwords) {
    std::string text = path + ": " + std::to_string(s.nPaths) + " pairs, " +
                       std::to_string(nHeadwords) + " headwords";
    auto add = [&](std::size_t n, const char* what) {
        if (n != 0) {
            text += "; " + std::to_string(n) + " " + what;
        }
    };
    add(s.nLoopingSections, "looping sections skipped");
    add(s.nHugeSections, "sections over the path bound skipped");
    add(s.nNoLemma, "pairs without a plain lemma skipped");
    add(s.nNotCp1252, "pairs with characters outside Windows-1252 skipped");
    add(s.nTooLong, "pairs over the length limits skipped");
    add(s.nComma, "translations holding a comma skipped");
    add(s.nDuplicates, "duplicate translations merged");
    add(s.nOverItems, "translations beyond 100 dropped");
    return text;
}

ReadResult ReadApertiumAtt(const std::string& path, bool invert, std::vector<SourceEntry>& out) {
    ApertiumStats stats;
    const std::size_t nBefore = out.size();
    ReadResult r = ReadApertiumAttStats(path, invert, out, &stats);
    if (r.ok) {
        std::fprintf(stderr, "lxdict: %s\n",
                     FormatApertiumStats(path, stats, out.size() - nBefore).c_str());
    }
    return r;
}

}  // namespace lxdict
