// The analyser's walk over a text, in place on the analysis file.
//
// The set of live paths is a list, as Apertium's analyser keeps it: each character moves every
// path along its arcs for that character (and, for a capital, for its small letter after
// them), then the list grows by the empty arcs of its paths in turn. The order of the list is
// the order of the analyses; the paths' outputs share their beginnings in an arena. A word ends
// where its section allows (before a character that is not a letter, or anywhere for an
// inconditional section); the longest such match is the token, and the text starts again after
// it. A word that no path reads is unknown up to its first character that is not a letter.
#include "morph/analysis.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/exchange/cp1252.h"

namespace lx::morph {
namespace {

constexpr std::uint32_t kNoOutput = 0xFFFFFFFFu;

// The character classes that the analyser takes from Unicode, for the characters a
// Windows-1252 text can hold.
bool IsUpper(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x160 ||
           c == 0x152 || c == 0x17D || c == 0x178;
}

char32_t ToLower(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    switch (c) {
        case 0x160:
            return 0x161;
        case 0x152:
            return 0x153;
        case 0x17D:
            return 0x17E;
        case 0x178:
            return 0xFF;
        default:
            return c;
    }
}

// A letter or a decimal digit.
bool IsAlnum(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           c == 0xAA || c == 0xB5 || c == 0xBA ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c == 0x152 || c == 0x153 ||
           c == 0x160 || c == 0x161 || c == 0x178 || c == 0x17D || c == 0x17E || c == 0x192;
}

bool IsSpace(char32_t c) {
    return c == U' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F) || c == 0xA0;
}

struct Path {
    std::uint32_t state;
    std::uint32_t tail;  // the last output in the arena, kNoOutput for none
};

struct Output {
    std::int32_t symbol;
    std::uint32_t parent;
    double weight;
};

// How the last match found may end a word.
enum class MatchKind { None, Standard, Inconditional, Postblank, Preblank };

class Walker {
  public:
    explicit Walker(const AnalysisView& view) : view_(view) {}
    std::optional<std::vector<Token>> Run(std::string_view cp1252Text);

  private:
    bool Start();
    bool Step(char32_t val);
    bool Follow(const Path& path, std::int32_t input, std::vector<Path>& into);
    bool Close(std::vector<Path>& paths);
    bool AnyFinal(bool (*wanted)(SectionKind)) const;
    std::vector<std::string> Finals();
    bool Spell(const Path& path, std::string& out, double& cost);
    // The text's end (0) is no letter, whatever letters the file lists.
    bool IsAlphabetic(char32_t c) const { return c != 0 && (IsAlnum(c) || view_.IsLetter(c)); }
    char32_t Read() { return pos_ < text_.size() ? text_[pos_++] : (++pos_, U'\0'); }
    void Emit(std::size_t length, std::vector<std::string> analyses);
    void Unknown(char32_t val, bool readOn);
    std::size_t LastBlank() const;
    void NoteMatch(char32_t val);
    void EndWord(char32_t val);

    const AnalysisView& view_;
    std::u32string text_;
    std::size_t pos_ = 0;
    std::vector<Path> paths_;
    std::vector<Output> arena_;
    std::size_t nWork_ = 0;
    std::size_t nInitialOutputs_ = 0;  // the arena's outputs of the initial paths
    std::u32string sf_;                // the word read so far
    std::vector<std::string> lf_;      // the analyses of the last match
    bool bLf_ = false;                 // a match was found (even one with no analysis kept)
    MatchKind kind_ = MatchKind::None;
    std::size_t last_ = 0;      // the position after the character that followed the match
    std::size_t matchLen_ = 0;  // the match's characters
    std::vector<Token> tokens_;
    std::size_t nBytes_ = 0;  // of the analyses kept
    bool bFull_ = false;      // kMaxAnalysesBytes was reached
};

bool Walker::Follow(const Path& path, std::int32_t input, std::vector<Path>& into) {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    if (!view_.ArcsWithInput(path.state, input, first, end)) {
        return true;  // a state whose arcs the file does not hold has none
    }
    for (std::uint32_t i = first; i < end; ++i) {
        AnalysisArc arc{};
        if (++nWork_ > kMaxWork || into.size() >= kMaxLivePaths || arena_.size() >= kMaxOutputs) {
            return false;
        }
        if (!view_.Arc(i, arc)) {
            continue;
        }
        std::uint32_t tail = path.tail;
        // An empty arc adds an output only when it writes something, as the analyser does; a
        // character's arc adds one always, its weight with it.
        if (input != 0 || arc.output != 0) {
            arena_.push_back({arc.output, path.tail, arc.weight});
            tail = static_cast<std::uint32_t>(arena_.size() - 1);
        }
        into.push_back({arc.target, tail});
    }
    return true;
}

bool Walker::Close(std::vector<Path>& paths) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const Path path = paths[i];
        if (!Follow(path, 0, paths)) {
            return false;
        }
    }
    return true;
}

bool Walker::Start() {
    paths_.clear();
    arena_.clear();
    for (std::uint32_t s = 0; s < view_.SectionCount(); ++s) {
        std::uint32_t start = 0;
        SectionKind kind{};
        if (view_.Section(s, start, kind)) {
            paths_.push_back({start, kNoOutput});
        }
    }
    if (!Close(paths_)) {
        return false;
    }
    nInitialOutputs_ = arena_.size();
    return true;
}

bool Walker::Step(char32_t val) {
    // Each path is looked at for its arcs and its finality: the work counts them, whether or
    // not they go on.
    nWork_ += paths_.size() + 1;
    if (nWork_ > kMaxWork) {
        return false;
    }
    std::vector<Path> next;
    if (val == 0) {
        paths_.clear();
        return true;
    }
    const auto input = static_cast<std::int32_t>(val);
    const char32_t lower = IsUpper(val) ? ToLower(val) : val;
    for (const Path& path : paths_) {
        if (!Follow(path, input, next) ||
            (lower != val && !Follow(path, static_cast<std::int32_t>(lower), next))) {
            return false;
        }
    }
    paths_ = std::move(next);
    return Close(paths_);
}

bool Walker::AnyFinal(bool (*wanted)(SectionKind)) const {
    for (const Path& path : paths_) {
        double weight = 0;
        std::uint32_t section = 0;
        std::uint32_t start = 0;
        SectionKind kind{};
        if (view_.FinalWeight(path.state, weight) && view_.StateSection(path.state, section) &&
            view_.Section(section, start, kind) && wanted(kind)) {
            return true;
        }
    }
    return false;
}

// The path's output in Windows-1252 and its cost (the final weight, then each output's weight
// from the first); false when it holds a character Windows-1252 has not.
bool Walker::Spell(const Path& path, std::string& out, double& cost) {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t at = path.tail; at != kNoOutput && at < arena_.size();
         at = arena_[at].parent) {
        chain.push_back(at);
    }
    nWork_ += chain.size();  // every output is read once more for each final path
    bool ok = view_.FinalWeight(path.state, cost);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Output& o = arena_[*it];
        cost += o.weight;
        ok = ok && out.size() < kMaxAnalysisBytes;
        if (o.symbol > 0) {
            const int byte = UnicodeToCp1252(static_cast<char32_t>(o.symbol));
            ok = ok && byte >= 0;
            out += static_cast<char>(byte);
        } else if (o.symbol < 0) {
            std::string utf8;
            std::string tag;
            ok = ok && view_.Tag(o.symbol, utf8) && Utf8ToCp1252Strict(utf8, tag);
            out += tag;
        }
    }
    return ok;
}

// The analyses of the final paths: by cost (ordered as the analyser orders them), each once.
std::vector<std::string> Walker::Finals() {
    std::vector<std::pair<std::string, double>> found;
    for (const Path& path : paths_) {
        double weight = 0;
        if (!view_.FinalWeight(path.state, weight)) {
            continue;
        }
        std::string text;
        double cost = 0;
        // One that cannot be spelt keeps its place (empty), so that the sort below sees what
        // the analyser's sort sees.
        if (!Spell(path, text, cost)) {
            text.clear();
        }
        found.emplace_back(std::move(text), cost);
    }
    // Not stable, as the analyser's own sort: equal costs come out in the same order as there.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::string> analyses;
    for (auto& [text, cost] : found) {
        // '*' starts the analyser's mark of an unknown word, never an analysis.
        if (text.empty() || text[0] == '*' ||
            std::find(analyses.begin(), analyses.end(), text) != analyses.end()) {
            continue;
        }
        analyses.push_back(std::move(text));
    }
    return analyses;
}

void Walker::Emit(std::size_t length, std::vector<std::string> analyses) {
    for (const std::string& a : analyses) {
        nBytes_ += a.size();
    }
    if (nBytes_ > kMaxAnalysesBytes) {
        analyses.clear();  // a file that spells far more than any word's analyses
        bFull_ = true;
    }
    Token token;
    for (std::size_t i = 0; i < length && i < sf_.size(); ++i) {
        const int byte = UnicodeToCp1252(sf_[i]);
        token.surface += static_cast<char>(byte >= 0 ? byte : '?');
    }
    token.analyses = std::move(analyses);
    tokens_.push_back(std::move(token));
}

// The word read so far has no path on: an unknown word up to its first character that is not
// a letter (reading on while `val` and the characters after it are letters, when `readOn`), or
// nothing but a blank when it starts with such a character.
void Walker::Unknown(char32_t val, bool readOn) {
    if (readOn) {
        do {
            sf_.push_back(val);
        } while ((val = Read()) != 0 && IsAlphabetic(val));
    }
    std::size_t limit = 0;
    while (limit < sf_.size() && IsAlphabetic(sf_[limit])) {
        ++limit;
    }
    if (limit == 0) {
        pos_ -= sf_.size();
        return;
    }
    pos_ -= 1 + (sf_.size() - limit);
    Emit(limit, {});
}

// The last character of the word read so far that is not one of the analyser's letters.
std::size_t Walker::LastBlank() const {
    for (std::size_t i = sf_.size(); i > 0; --i) {
        if (!view_.IsLetter(sf_[i - 1])) {
            return i - 1;
        }
    }
    return 0;
}

// Notes a match before `val` when the paths allow a word to end there.
void Walker::NoteMatch(char32_t val) {
    static constexpr auto kAny = [](SectionKind) { return true; };
    if (!AnyFinal(+kAny)) {
        if (sf_.empty() && IsSpace(val)) {
            // A blank before any word: the analyser's empty match.
            bLf_ = true;
            lf_.clear();
            kind_ = MatchKind::Standard;
            last_ = pos_;
            matchLen_ = 0;
        }
        return;
    }
    MatchKind kind = MatchKind::None;
    if (AnyFinal([](SectionKind k) { return k == SectionKind::Inconditional; })) {
        kind = MatchKind::Inconditional;
    } else if (AnyFinal([](SectionKind k) { return k == SectionKind::Postblank; })) {
        kind = MatchKind::Postblank;
    } else if (AnyFinal([](SectionKind k) { return k == SectionKind::Preblank; })) {
        kind = MatchKind::Preblank;
    } else if (!IsAlphabetic(val)) {
        kind = MatchKind::Standard;
    } else {
        return;  // a standard word does not end before a letter
    }
    lf_ = Finals();
    bLf_ = true;
    kind_ = kind;
    last_ = pos_;
    matchLen_ = sf_.size();
}

// The paths have died at `val`: the token they leave, and where the text starts again.
void Walker::EndWord(char32_t val) {
    const bool bBlankMatch = kind_ == MatchKind::Inconditional || kind_ == MatchKind::Postblank ||
                             kind_ == MatchKind::Preblank;
    if (!IsAlphabetic(val) && sf_.empty()) {
        // a blank between words
    } else if (bBlankMatch) {
        Emit(matchLen_, std::move(lf_));
        pos_ = last_ - 1;
    } else if (IsAlphabetic(val) && (!bLf_ || matchLen_ > LastBlank())) {
        Unknown(val, true);
    } else if (!bLf_) {
        Unknown(val, false);
    } else {
        Emit(matchLen_, std::move(lf_));
        pos_ = last_ - 1;
    }
    lf_.clear();
    bLf_ = false;
    kind_ = MatchKind::None;
    sf_.clear();
}

std::optional<std::vector<Token>> Walker::Run(std::string_view cp1252Text) {
    // The soft hyphen is invisible to the analyser; the text ends at a line end, as the
    // analyser is given it.
    for (char c : cp1252Text.substr(0, kMaxTextChars)) {
        if (static_cast<unsigned char>(c) != 0xAD) {
            text_ += Cp1252ToUnicode(static_cast<unsigned char>(c));
        }
    }
    text_ += U'\n';
    if (!Start()) {
        return std::nullopt;
    }
    const std::vector<Path> initial = paths_;
    char32_t val = 0;
    do {
        val = Read();
        NoteMatch(val);
        if (nWork_ > kMaxWork || !Step(val)) {
            return std::nullopt;
        }
        if (!paths_.empty()) {
            if (val != 0) {
                sf_.push_back(val);
            }
            continue;
        }
        EndWord(val);
        if (++nWork_ > kMaxWork) {
            return std::nullopt;  // a file whose words never advance the text
        }
        paths_ = initial;
        arena_.resize(nInitialOutputs_);
    } while (val != 0);
    if (bFull_) {
        return std::nullopt;
    }
    return std::move(tokens_);
}

}  // namespace

std::optional<std::vector<Token>> AnalyseInPlace(const AnalysisView& view,
                                                 std::string_view cp1252Text) {
    Walker walker(view);
    return walker.Run(cp1252Text);
}

}  // namespace lx::morph
