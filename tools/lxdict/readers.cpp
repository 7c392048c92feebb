// Reading tab-separated sources and dict-server databases.
#include "tools/lxdict/readers.h"

#include <strings.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <unordered_set>

#include "engine/engine.h"
#include "platform/exchange/cp1252.h"
#include "tools/lxdict/dictdata.h"
#include "tools/lxdict/dictfile.h"
#include "tools/lxdict/inputfile.h"

namespace lxdict {
namespace {

ReadResult Fail(const std::string& file, int line, const std::string& reason) {
    std::ostringstream s;
    s << file;
    if (line > 0) {
        s << ':' << line;
    }
    s << ": " << reason;
    return {false, s.str()};
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const std::size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) {
        return "";
    }
    const std::size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

std::vector<std::string> SplitAt(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

std::string StemOf(const std::string& path) {
    for (const char* ext : {".index", ".dict.dz", ".dict"}) {
        if (EndsWith(path, ext)) {
            return path.substr(0, path.size() - std::strlen(ext));
        }
    }
    return path;
}

// The Unicode hyphens (U+2010, U+2011) that some databases use, as the ASCII hyphen.
std::string PlainHyphens(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s.compare(i, 3, "\xE2\x80\x90") == 0 || s.compare(i, 3, "\xE2\x80\x91") == 0) {
            out += '-';
            i += 3;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// Index keys are often folded to small letters and stripped of punctuation, so a spelling is
// compared with one by the program's own collation.
bool SameWord(const std::string& written, std::string_view key) {
    return CompareSimple(lx::Utf8ToCp1252(PlainHyphens(written)).c_str(),
                         lx::Utf8ToCp1252(key).c_str()) == 0;
}

// The number at the start of a line such as "1. word" or "2) word"; npos when none.
std::size_t SkipNumbering(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        ++i;
    }
    if (i == 0 || i >= line.size() || (line[i] != '.' && line[i] != ')')) {
        return 0;
    }
    return i + 1;
}

// Whether the text after a headline's pronunciation is its grammar and forms: nothing, groups
// in parentheses ("(fo /fˈoː/, ) (2° /tsvˈaɪ/)"), then perhaps "<neut, n, sg>".
bool IsHeadlineTail(std::string_view rest) {
    if (!rest.empty() && rest.back() == '>') {
        const std::size_t open = rest.rfind(" <");
        if (open == std::string_view::npos ||
            rest.find_first_of("<>", open + 2) != rest.size() - 1) {
            return false;
        }
        rest = rest.substr(0, open);
    }
    return rest.empty() || (rest.size() >= 3 && rest.substr(0, 2) == " (" && rest.back() == ')');
}

// The first line of a definition split as FreeDict writes it: "Haus /hˈaʊs/ <neut, n, sg>",
// "Folio /fˈoːlɪˌoː/ (fo /fˈoː/, ) (2° /tsvˈaɪ/) <neut, n, sg>", "grown‐up /ɡɹˈəʊn ˈʌp/". A
// headword may hold " /" itself ("set-aside / of set-aside land /tˈɛn .../"): the first " /"
// that the rest of the line fits starts the pronunciation.
struct Headline {
    std::string word;   // empty when the line has no pronunciation of this form
    std::string forms;  // what the parentheses after the pronunciation hold
};

Headline ParseHeadline(const std::string& line) {
    for (std::size_t i = line.find(" /"); i != std::string::npos; i = line.find(" /", i + 1)) {
        const std::size_t close = line.find('/', i + 2);
        if (close == std::string::npos) {
            break;
        }
        std::string_view rest = std::string_view(line).substr(close + 1);
        if (IsHeadlineTail(rest) && !Trim(line.substr(0, i)).empty()) {
            if (!rest.empty() && rest.back() == '>') {
                rest = rest.substr(0, rest.rfind(" <"));
            }
            return {Trim(line.substr(0, i)), std::string(rest)};
        }
    }
    return {};
}

// Text without the pronunciations between slashes and the grammar in angle brackets that
// FreeDict writes after its words; each such mark ends the word before it (a ',' stands in).
std::string WithoutMarks(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        std::size_t end = std::string::npos;
        if (c == '<' || c == '[' || c == '{') {
            end = s.find(c == '<' ? '>' : c == '[' ? ']' : '}', i + 1);
        } else if (c == '/' && (i == 0 || s[i - 1] == ' ')) {
            end = s.find('/', i + 1);
            // a pronunciation ends a word; "and/or" and "3/8" are words
            if (end != std::string::npos && end + 1 < s.size() && s[end + 1] != ' ' &&
                s[end + 1] != ',' && s[end + 1] != ')') {
                end = std::string::npos;
            }
        }
        if (end == std::string::npos) {
            // a bracket left open or closed alone is a slip of the data, not text
            if (std::strchr("<>[]{}", c) == nullptr) {
                out += c;
            }
            continue;
        }
        if (c == '{') {
            out += s.substr(i + 1, end - i - 1);  // a cross-reference's word stays a word
        } else if (c != '[') {
            out += ',';
        }
        i = end;
    }
    return out;
}

// The spellings a headline offers for an index key: its headword, then its other forms
// ("MDA" for the key "mda" of 3,4-Methylendioxyamphetamin).
std::string SpellingFor(const Headline& h, std::string_view key) {
    if (key.empty() || SameWord(h.word, key)) {
        return PlainHyphens(h.word);
    }
    std::string forms = WithoutMarks(h.forms);
    std::replace(forms.begin(), forms.end(), '(', ',');
    std::replace(forms.begin(), forms.end(), ')', ',');
    for (const std::string& form : SplitAt(forms, ',')) {
        if (!Trim(form).empty() && SameWord(Trim(form), key)) {
            return PlainHyphens(Trim(form));
        }
    }
    return std::string(key);
}

// The headword that a definition's first line writes for an index key, or empty when that
// line is no headline (then it is a translation). With bBare false, only a headline with its
// pronunciation counts: a line that just repeats the word may be a translation.
std::string WrittenHeadword(const std::string& first, std::string_view key, bool bBare = true) {
    const Headline h = ParseHeadline(first);
    if (!h.word.empty()) {
        return SpellingFor(h, key);
    }
    if (!bBare) {
        return "";
    }
    // An older layout: the headword alone, perhaps with its grammar.
    std::string word = Trim(first);
    if (!word.empty() && word.back() == '>' && word.rfind(" <") != std::string::npos) {
        word = Trim(word.substr(0, word.rfind(" <")));
    }
    return !word.empty() && SameWord(word, key) ? PlainHyphens(word) : std::string();
}

// The lines of a definition that are about a translation rather than one: cross-references,
// synonym lists and notes.
bool HasLabel(const std::string& text) {
    static const char* const kLabels[] = {
        "see:", "see also:", "synonym:", "synonyms:", "antonym:", "antonyms:", "note:", "notes:"};
    for (const char* label : kLabels) {
        const std::size_t n = std::strlen(label);
        if (text.size() >= n && strncasecmp(text.c_str(), label, n) == 0) {
            return true;
        }
    }
    return false;
}

// FreeDict writes translations at the definition's own margin (a line with a field label
// "[jur.] ..." one space in), and indents the rest: examples, notes and synonyms by two or
// more, an example's translation and cross-references by one.
bool IsTranslationLine(const std::string& line, std::size_t margin) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || indent < margin || indent - margin >= 2) {
        return false;
    }
    const std::string text = Trim(line);
    if (text.empty() || HasLabel(text) || (indent > margin && text[0] != '[')) {
        return false;
    }
    // an example at the margin: "\"Paragraph 15\"  - section 15"
    return !(text[0] == '"' && text.find("\"  - ") != std::string::npos);
}

// The translation items of the lines after a definition's headline.
void TranslationsOf(const std::vector<std::string>& lines, std::size_t first,
                    std::vector<std::string>& items) {
    std::size_t margin = std::string::npos;
    for (std::size_t k = first; k < lines.size(); ++k) {
        const std::size_t indent = lines[k].find_first_not_of(" \r");
        if (indent != std::string::npos) {
            margin = std::min(margin, indent);
        }
    }
    std::unordered_set<std::string> seen;  // one definition may list 100,000 items
    for (std::size_t k = first; k < lines.size(); ++k) {
        if (!IsTranslationLine(lines[k], margin)) {
            continue;
        }
        std::string line = Trim(lines[k]);
        line = WithoutMarks(Trim(line.substr(SkipNumbering(line))));
        // "30,000-mile service" holds a comma that parts no items; ';' parts items as ','
        for (std::size_t c = 1; c + 1 < line.size(); ++c) {
            if (line[c] == ',' && std::isdigit(static_cast<unsigned char>(line[c - 1])) &&
                std::isdigit(static_cast<unsigned char>(line[c + 1]))) {
                line[c] = '\x1F';
            }
        }
        std::replace(line.begin(), line.end(), ';', ',');
        for (std::string part : SplitAt(line, ',')) {
            std::replace(part.begin(), part.end(), '\x1F', ',');  // left out: it would split
            std::string item = PlainHyphens(Trim(part));
            if (!item.empty() && seen.insert(item).second) {
                items.push_back(std::move(item));
            }
        }
    }
}

// Keeps what the program can show; counts what it leaves out, by reason.
enum class Misfit { None, Charset, Length, Other };

Misfit FitOf(const std::string& utf8, std::size_t limit, std::string& cp1252) {
    if (!lx::Utf8ToCp1252Strict(utf8, cp1252)) {
        return Misfit::Charset;
    }
    if (cp1252.empty() || cp1252.find_first_of(std::string("\0\n,", 3)) != std::string::npos) {
        return Misfit::Other;
    }
    return cp1252.size() <= limit ? Misfit::None : Misfit::Length;
}

// One index line, held compactly: a database of millions of lines costs its keys' text and a
// few numbers a line.
struct DictdIndex {
    std::string keys;                   // every key, one after another
    std::vector<std::uint32_t> keyEnd;  // where each line's key ends in keys
    std::vector<std::uint32_t> line;    // its line number in the index
    std::vector<DataSpan> spans;        // where its definition lies
    std::uint64_t reach = 0;            // where the furthest definition ends
    std::vector<std::size_t> repeated;  // lines without a key that repeat a line with one

    std::string_view Key(std::size_t i) const {
        const std::uint32_t start = i == 0 ? 0 : keyEnd[i - 1];
        return std::string_view(keys).substr(start, keyEnd[i] - start);
    }
};

// A line with an empty key that points at the definition of a line with a key adds nothing:
// that line gives the entry already.
void MarkRepeatedDefinitions(DictdIndex& index) {
    std::vector<std::size_t> unnamed;
    for (std::size_t i = 0; i < index.spans.size(); ++i) {
        if (index.Key(i).empty()) {
            unnamed.push_back(i);
        }
    }
    for (std::size_t i = 0; i < index.spans.size() && !unnamed.empty(); ++i) {
        for (const std::size_t u : unnamed) {
            if (!index.Key(i).empty() && index.spans[i].offset == index.spans[u].offset &&
                index.spans[i].length == index.spans[u].length) {
                index.repeated.push_back(u);
            }
        }
    }
    std::sort(index.repeated.begin(), index.repeated.end());
}

// Reads the index line by line into its compact form.
ReadResult ReadDictdIndex(const std::string& indexPath, DictdIndex& index) {
    InputLines in;
    std::string reason;
    if (!in.Open(indexPath, kMaxDictionaryBytes, reason)) {
        return {false, reason};
    }
    // the keys are shorter than the index: room for them at once, never copied as they grow
    struct stat st {};
    index.keys.reserve(::stat(indexPath.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size)
                                                           : 0);
    std::string text;
    for (int line = 1; in.Next(text); ++line) {
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty()) {
            continue;
        }
        const std::vector<std::string> fields = SplitAt(text, '\t');
        unsigned long long offset = 0;
        unsigned long long length = 0;
        if (fields.size() < 3 || !DecodeBase64Number(fields[1], offset) ||
            !DecodeBase64Number(fields[2], length)) {
            return Fail(indexPath, line, "not a headword, offset and length");
        }
        if (length > kMaxDefinitionBytes) {
            return Fail(indexPath, line,
                        "a definition of " + std::to_string(length) + " bytes, more than the " +
                            std::to_string(kMaxDefinitionBytes >> 20) + " MiB this tool reads");
        }
        index.keys += Trim(fields[0]);
        index.keyEnd.push_back(static_cast<std::uint32_t>(index.keys.size()));
        index.line.push_back(static_cast<std::uint32_t>(line));
        index.spans.push_back({offset, static_cast<std::uint32_t>(length)});
        index.reach = std::max<std::uint64_t>(index.reach, offset + length);
    }
    if (!in.Failed().empty()) {
        return {false, in.Failed()};
    }
    MarkRepeatedDefinitions(index);
    return {true, ""};
}

bool IsDatabaseNote(std::string_view key) {
    return key.rfind("00database", 0) == 0 || key.rfind("00-database", 0) == 0;
}

// What each definition gives, in the index's order: the headword it writes, then its items,
// each ended by a line feed. Read in the data's order, so the data is inflated once. The text
// is kept in blocks, so that it never lies twice in memory while it grows.
struct DictdReadings {
    static constexpr std::size_t kBlock = std::size_t{1} << 20;  // more than a reading holds
    std::vector<std::string> blocks;
    std::vector<std::uint64_t> start;  // by index line: block * kBlock + offset in it
    std::vector<std::uint32_t> size;
    std::uint64_t nBytes = 0;

    void Begin(std::size_t i, std::size_t nMost) {
        if (blocks.empty() || blocks.back().size() + nMost > kBlock) {
            blocks.emplace_back().reserve(kBlock);
        }
        start[i] = (blocks.size() - 1) * kBlock + blocks.back().size();
    }
    std::string& Text() { return blocks.back(); }
    void End(std::size_t i) {
        size[i] = static_cast<std::uint32_t>(blocks.back().size() - start[i] % kBlock);
        nBytes += size[i];
    }
    std::string_view Of(std::size_t i) const {
        return std::string_view(blocks[start[i] / kBlock]).substr(start[i] % kBlock, size[i]);
    }
};

// The headword and the items are bounded by what the program can hold (in UTF-8 at most three
// bytes a character), so that an index whose lines share one long definition costs little.
void AddReading(std::string_view key, std::string_view definition, DictdReadings& r, std::size_t i,
                DictdStats& stats, bool bBareHeadline = true) {
    const std::vector<std::string> lines = SplitAt(std::string(definition), '\n');
    std::string head =
        lines.empty() ? std::string() : WrittenHeadword(lines[0], key, bBareHeadline);
    std::vector<std::string> items;
    TranslationsOf(lines, head.empty() ? 0 : 1, items);
    if (head.empty() || head.size() > 3 * kMaxPlainHeadword) {
        head = std::string(key);
    }
    r.Begin(i, head.size() + 1 + kMaxItemCount * (3 * kMaxItemChars + 1));
    r.Text() += head + '\n';
    std::size_t nKept = 0;
    for (const std::string& item : items) {
        if (nKept == kMaxItemCount || item.size() > 3 * kMaxItemChars) {
            ++(nKept == kMaxItemCount ? stats.nItemsOverCount : stats.nItemsTooLong);
            continue;
        }
        r.Text() += item + '\n';
        ++nKept;
    }
    r.End(i);
}

// A UTF-8 byte-order mark at the start of the file is skipped; UTF-16 is named (with or
// without its mark, its ASCII letters have a zero byte beside them).
bool SkipUtf8Mark(std::string& first, std::string& reason) {
    if (first.rfind("\xEF\xBB\xBF", 0) == 0) {
        first.erase(0, 3);
        return true;
    }
    const bool mark = first.rfind("\xFF\xFE", 0) == 0 || first.rfind("\xFE\xFF", 0) == 0;
    const bool zeros = first.size() >= 2 && (first[0] == '\0') != (first[1] == '\0');
    if (mark || zeros) {
        reason = "the file is UTF-16, not UTF-8: save it as UTF-8 text";
        return false;
    }
    return true;
}

// Control characters are refused: they would show as boxes and reach the clipboard. The tab
// that parts headword and translations is not one of them; a further tab is a warning.
bool NoControlCharacters(const SourceEntry& e, std::string& reason) {
    auto controlAt = [](const std::string& s, bool tabAllowed) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if ((c < 0x20 && !(tabAllowed && c == '\t')) || c == 0x7F) {
                return static_cast<int>(c);
            }
        }
        return -1;
    };
    std::string where = "headword";
    int c = controlAt(e.headword, false);
    for (std::size_t k = 0; c < 0 && k < e.items.size(); ++k) {
        where = "translation " + std::to_string(k + 1);
        c = controlAt(e.items[k], true);
    }
    if (c < 0) {
        return true;
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    reason = where + " holds the control character " + code;
    return false;
}

void WarnOfExportSlips(const SourceEntry& e, const std::string& translations, TsvWarnings& w) {
    const std::string at = e.file + ':' + std::to_string(e.line) + ": ";
    if (translations.find('\t') != std::string::npos) {
        w.messages.push_back(at +
                             "a tab in the translations (a third column?) would be part "
                             "of a translation");
    }
    if (e.items.size() > 1) {
        for (std::size_t k = 0; k < e.items.size(); ++k) {
            if (e.items[k].empty()) {
                w.messages.push_back(at + "translation " + std::to_string(k + 1) + " is empty");
                break;
            }
        }
    }
    if (translations.find(", ") != std::string::npos) {
        w.messages.push_back(at + "a space after a comma would start the next translation");
    }
}

}  // namespace

ReadResult ReadTsv(const std::string& path, std::vector<SourceEntry>& out, TsvWarnings* warnings) {
    return ReadTsvEach(
        path,
        [&out](SourceEntry& e, std::string&) {
            out.push_back(std::move(e));
            return true;
        },
        warnings);
}

ReadResult ReadTsvEach(const std::string& path,
                       const std::function<bool(SourceEntry&, std::string& error)>& sink,
                       TsvWarnings* warnings) {
    InputLines in;
    std::string reason;
    if (!in.Open(path, kMaxDictionaryBytes, reason)) {
        return {false, reason};
    }
    std::string text;
    int line = 0;
    while (in.Next(text)) {
        ++line;
        if (line == 1 && !SkipUtf8Mark(text, reason)) {
            return Fail(path, line, reason);
        }
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty()) {
            continue;
        }
        const std::size_t tab = text.find('\t');
        if (tab == std::string::npos) {
            return Fail(path, line,
                        text.find(',') != std::string::npos
                            ? "no tab between the headword and its translations (comma-"
                              "separated? save the sheet as tab-separated text)"
                            : "no tab between the headword and its translations");
        }
        // the limit is checked before the translations are split: a line of ten million
        // would otherwise cost many times its length
        const std::size_t nItems =
            1 + static_cast<std::size_t>(std::count(text.begin() + tab + 1, text.end(), ','));
        if (nItems > kMaxItemCount) {
            return Fail(path, line,
                        std::to_string(nItems) + " translations, more than the reader's 100");
        }
        SourceEntry e{text.substr(0, tab), SplitAt(text.substr(tab + 1), ','), path, line};
        if (!NoControlCharacters(e, reason)) {
            return Fail(path, line, reason);
        }
        if (warnings != nullptr) {
            WarnOfExportSlips(e, text.substr(tab + 1), *warnings);
        }
        if (std::string error; !sink(e, error)) {
            return {false, error};
        }
    }
    if (!in.Failed().empty()) {
        return Fail(path, 0, in.Failed().substr(path.size() + 2));
    }
    return {true, ""};
}

std::string CharsetProblem(std::string_view utf8) {
    const std::size_t bad = lx::FirstMalformedUtf8(utf8);
    if (bad != std::string::npos) {
        return "is not UTF-8 (byte " + std::to_string(bad + 1) + ")";
    }
    std::string cp1252;
    std::size_t at = 0;
    lx::Utf8ToCp1252Strict(utf8, cp1252, &at);
    char32_t ch = 0;
    DecodeUtf8(utf8, at, ch);
    return "has a character outside Windows-1252: " + NameCharacter(ch) + " at byte " +
           std::to_string(at + 1);
}

std::string DictdDataPath(const std::string& indexPath) {
    const std::string stem = StemOf(indexPath);
    for (const char* ext : {".dict.dz", ".dict"}) {
        if (FileExists(stem + ext)) {
            return stem + ext;
        }
    }
    return "";
}

bool DecodeBase64Number(const std::string& digits, unsigned long long& value) {
    static const std::string kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (digits.empty() || digits.size() > 10) {
        return false;  // more than 60 bits cannot be an offset in a file
    }
    value = 0;
    for (char c : digits) {
        const std::size_t d = kDigits.find(c);
        if (d == std::string::npos) {
            return false;
        }
        value = value * 64 + d;
    }
    return true;
}

std::vector<std::string> SplitDefinition(const std::string& headword, const std::string& text) {
    const std::vector<std::string> lines = SplitAt(text, '\n');
    std::vector<std::string> items;
    const bool headline = !lines.empty() && !WrittenHeadword(lines[0], headword).empty();
    TranslationsOf(lines, headline ? 1 : 0, items);
    return items;
}

std::string DefinitionHeadword(const std::string& key, const std::string& text) {
    const std::string head = WrittenHeadword(text.substr(0, text.find('\n')), key);
    return head.empty() ? key : head;
}

namespace {

// One merged headword without what the program cannot hold; false when its headword cannot
// be held (under its definition's spelling or the index's key).
bool KeepWhatFits(SourceEntry& e, const std::string& key, DictdStats& st) {
    std::string cp;
    Misfit fit = FitOf(e.headword, kMaxPlainHeadword, cp);
    if (fit != Misfit::None && FitOf(key, kMaxPlainHeadword, cp) == Misfit::None) {
        e.headword = key;  // the index's spelling, when the definition's does not fit
        fit = Misfit::None;
    }
    if (fit != Misfit::None) {
        ++(fit == Misfit::Charset ? st.nEntriesCharset : st.nEntriesOther);
        if (fit == Misfit::Charset) {
            st.letters.Add(e.headword);
        }
        return false;
    }
    std::vector<std::string> items;
    for (std::string& item : e.items) {
        if (items.size() == kMaxItemCount) {
            ++st.nItemsOverCount;
            continue;
        }
        fit = FitOf(item, kMaxItemChars, cp);
        if (fit == Misfit::None) {
            items.push_back(std::move(item));
        } else if (fit == Misfit::Charset) {
            ++st.nItemsCharset;
            st.letters.Add(item);
        } else {
            ++st.nItemsTooLong;  // or holding a NUL
        }
    }
    e.items = std::move(items);
    if (e.items.empty()) {
        e.items.emplace_back();
    }
    ++st.nKept;
    return true;
}

// The entries of the index in its order, the definitions of a key that the index lists on
// consecutive lines merged (a dict server's index is sorted, so a key's lines are together).
ReadResult MergeDictdEntries(const std::string& indexPath, const DictdIndex& index,
                             const DictdReadings& readings, DictdStats& st, const DictdSink& sink) {
    SourceEntry e{{}, {}, indexPath, 0};
    std::string key;                       // of the entry being gathered
    std::unordered_set<std::string> seen;  // a repeat's definition may say the same
    std::string error;
    bool bOpen = false;
    for (std::size_t i = 0; i < index.spans.size(); ++i) {
        ++st.nEntries;
        if (IsDatabaseNote(index.Key(i))) {
            ++st.nSkippedInfo;
            continue;
        }
        if (std::binary_search(index.repeated.begin(), index.repeated.end(), i)) {
            ++st.nMerged;
            continue;
        }
        // an empty key merges with nothing: its headline alone names it
        if (bOpen && (index.Key(i).empty() || index.Key(i) != key)) {
            if (KeepWhatFits(e, key, st) && !sink(e, error)) {
                return {false, error};
            }
            bOpen = false;
        } else if (bOpen) {
            ++st.nMerged;
        }
        const std::string_view text = readings.Of(i);
        const std::size_t eol = text.find('\n');
        if (!bOpen) {
            e.headword = std::string(text.substr(0, eol));
            e.items.clear();
            e.line = static_cast<int>(index.line[i]);
            seen.clear();
            key = std::string(index.Key(i));
            bOpen = true;
        }
        for (std::string& item : SplitAt(std::string(text.substr(eol + 1)), '\n')) {
            if (!item.empty() && seen.insert(item).second) {
                e.items.push_back(std::move(item));
            }
        }
    }
    if (bOpen && KeepWhatFits(e, key, st) && !sink(e, error)) {
        return {false, error};
    }
    return {true, ""};
}

}  // namespace

std::string DictdStats::Summary() const {
    auto n = [](std::size_t v) { return std::to_string(v); };
    std::string s = n(nKept) + " entries (" + n(nMerged) + " repeated headwords merged" +
                    (nSynonyms != 0 ? ", " + n(nSynonyms) + " synonyms read" : "") +
                    "); left out: " + n(nSkippedInfo) + " database notes, " +
                    n(nEntriesCharset + nEntriesOther) + " headwords (" + n(nEntriesCharset) +
                    " outside Windows-1252, " + n(nEntriesOther) + " over 78 characters), " +
                    n(nItemsCharset + nItemsTooLong + nItemsOverCount) + " translations (" +
                    n(nItemsCharset) + " outside Windows-1252, " + n(nItemsTooLong) +
                    " over 79 characters or holding a comma, " + n(nItemsOverCount) +
                    " beyond a headword's 100)";
    if (!letters.Empty()) {
        s += "; the letters outside Windows-1252: " + letters.Summary();
    }
    return s;
}

ReadResult ReadDictdEach(const std::string& path, const DictdSink& sink, DictdStats* stats,
                         const std::function<void(std::size_t)>& expect) {
    DictdStats local;
    DictdStats& st = stats != nullptr ? *stats : local;
    const std::string indexPath = StemOf(path) + ".index";
    const std::string dataPath = DictdDataPath(path);
    DictdIndex index;
    ReadResult r = ReadDictdIndex(indexPath, index);
    if (!r.ok) {
        return r;
    }
    if (dataPath.empty()) {
        return Fail(indexPath, 0, "no .dict.dz or .dict beside it");
    }
    if (index.reach > kMaxDictdData) {
        return Fail(indexPath, 0,
                    "its definitions reach " + std::to_string(index.reach) +
                        " bytes into the data; more than the " +
                        std::to_string(kMaxDictdData >> 20) + " MiB this tool reads");
    }
    DictdReadings readings;
    readings.start.resize(index.spans.size());
    readings.size.resize(index.spans.size());
    // Lines that share a definition could make the readings outgrow the input many times over.
    const std::uint64_t nMaxText = 2 * (index.reach + index.keys.size()) + (1u << 20);
    bool bOverlap = false;
    const DataSpansResult read =
        ReadDataSpans(dataPath, index.spans, [&](std::size_t i, std::string_view definition) {
            if (!bOverlap && !IsDatabaseNote(index.Key(i))) {
                AddReading(index.Key(i), definition, readings, i, st);
                bOverlap = readings.nBytes > nMaxText;
            }
        });
    if (!read.ok) {
        return read.nPastEnd < index.line.size()
                   ? Fail(indexPath, static_cast<int>(index.line[read.nPastEnd]), read.error)
                   : ReadResult{false, read.error};
    }
    if (bOverlap) {
        return Fail(indexPath, 0, "its lines share definitions far more than a database does");
    }
    if (expect) {
        expect(readings.nBytes);
    }
    return MergeDictdEntries(indexPath, index, readings, st, sink);
}

ReadResult ReadDictd(const std::string& path, std::vector<SourceEntry>& out, DictdStats* stats) {
    return ReadDictdEach(
        path,
        [&out](SourceEntry& e, std::string&) {
            out.push_back(std::move(e));
            return true;
        },
        stats);
}

// ---- StarDict ---------------------------------------------------------------------------------

namespace {

// The name of a StarDict data type that lxdict does not read, for the refusal.
std::string StardictTypeName(char type) {
    static const std::pair<char, const char*> kNames[] = {{'l', "text in the locale's encoding"},
                                                          {'y', "Chinese YinBiao or Japanese kana"},
                                                          {'k', "KingSoft PowerWord XML"},
                                                          {'w', "MediaWiki markup"},
                                                          {'n', "WordNet data"},
                                                          {'r', "a list of resource files"},
                                                          {'W', "WAV sound"},
                                                          {'P', "a picture"},
                                                          {'X', "reserved binary data"}};
    for (const auto& [c, name] : kNames) {
        if (c == type) {
            return std::string("'") + c + "' (" + name + ")";
        }
    }
    return "'" + SafeQuote(std::string_view(&type, 1)) + "' (a type StarDict does not define)";
}

// Text, phonetics and three kinds of markup: what a translation can be read from.
bool IsStardictTextType(char type) {
    return std::strchr("mtghx", type) != nullptr && type != '\0';
}

struct StardictIfo {
    bool b64 = false;        // idxoffsetbits=64: the index's offsets take 8 bytes
    std::string sequence;    // sametypesequence, or empty when each field names its type
    std::size_t nWords = 0;  // wordcount
};

ReadResult ReadStardictIfo(const std::string& path, StardictIfo& ifo) {
    InputLines in;
    std::string reason;
    if (!in.Open(path, std::size_t{1} << 20, reason)) {
        return {false, reason};
    }
    std::string line;
    if (!in.Next(line) || Trim(line) != "StarDict's dict ifo file") {
        return Fail(
            path, 1,
            "not a StarDict .ifo file (its first line is not \"StarDict's dict ifo file\")");
    }
    for (int n = 2; in.Next(line); ++n) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "idxoffsetbits") {
            if (value != "32" && value != "64") {
                return Fail(path, n, "idxoffsetbits is " + SafeQuote(value) + ", not 32 or 64");
            }
            ifo.b64 = value == "64";
        } else if (key == "sametypesequence") {
            for (const char type : value) {
                if (!IsStardictTextType(type)) {
                    return Fail(path, n,
                                "sametypesequence holds the type " + StardictTypeName(type) +
                                    ", which lxdict does not read; it reads m, t, g, h and x");
                }
            }
            ifo.sequence = value;
        } else if (key == "wordcount") {
            ifo.nWords = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
        }
    }
    if (!in.Failed().empty()) {
        return {false, in.Failed()};
    }
    return {true, ""};
}

// A whole file read through zlib (it reads an uncompressed file as it is), within the bound.
ReadResult ReadMaybeCompressed(const std::string& path, std::string& bytes) {
    if (const std::string why = WhyNotAFile(path); !why.empty()) {
        return {false, path + ": " + why};
    }
    std::unique_ptr<gzFile_s, int (*)(gzFile)> f(gzopen(path.c_str(), "rb"), gzclose);
    if (!f) {
        return {false, path + ": cannot be read"};
    }
    char buffer[65536];
    int n = 0;
    while ((n = gzread(f.get(), buffer, sizeof buffer)) > 0) {
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxDictionaryBytes) {
            return {false, path + ": more than the " + std::to_string(kMaxDictionaryBytes >> 20) +
                               " MiB this tool reads"};
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (n < 0) {
        return {false, path + ": cannot be read or decompressed"};
    }
    return {true, ""};
}

std::uint64_t BigEndian(std::string_view bytes) {
    std::uint64_t v = 0;
    for (const char c : bytes) {
        v = (v << 8) | static_cast<unsigned char>(c);
    }
    return v;
}

// The words of a StarDict .idx or .syn file, held as compactly as a dict-server index.
struct StardictWords {
    std::string words;
    std::vector<std::uint32_t> wordEnd;
    std::vector<DataSpan> spans;        // .idx: where each definition lies
    std::vector<std::uint32_t> target;  // .syn: the .idx entry each synonym names

    std::string_view Word(std::size_t i) const {
        const std::uint32_t start = i == 0 ? 0 : wordEnd[i - 1];
        return std::string_view(words).substr(start, wordEnd[i] - start);
    }
    std::size_t Count() const { return wordEnd.size(); }
};

// Records of a word, its NUL, then `tail` bytes of numbers, each handed to take().
ReadResult ReadWordRecords(const std::string& path, std::size_t tail, StardictWords& out,
                           const std::function<std::string(std::string_view)>& take) {
    std::string bytes;
    ReadResult r = ReadMaybeCompressed(path, bytes);
    if (!r.ok) {
        return r;
    }
    out.words.reserve(bytes.size());
    for (std::size_t at = 0, n = 1; at < bytes.size(); ++n) {
        const std::size_t nul = bytes.find('\0', at);
        // a record cut short: the numbers after its word would be read past the end
        if (nul == std::string::npos || bytes.size() - nul - 1 < tail) {
            return {false, path + ": entry " + std::to_string(n) + " is cut short"};
        }
        out.words.append(bytes, at, nul - at);
        out.wordEnd.push_back(static_cast<std::uint32_t>(out.words.size()));
        if (std::string why = take(std::string_view(bytes).substr(nul + 1, tail)); !why.empty()) {
            return {false, path + ": entry " + std::to_string(n) + " (" +
                               SafeQuote(out.Word(out.Count() - 1)) + "): " + why};
        }
        at = nul + 1 + tail;
    }
    return {true, ""};
}

// Markup as text: tags dropped (those that end a line, <br> and the like, become line feeds),
// the elements that hold no translation dropped with their content (XDXF's headword <k>,
// transcription <tr>, examples <ex>, grammar <abr> and <gr>, comments and cross-references),
// and character references decoded.
std::string MarkupToText(std::string_view s, char type) {
    static const char* const kLineTags[] = {"br",   "p",    "/p",    "div",        "/div",
                                            "li",   "/li",  "tr",    "/tr",        "def",
                                            "/def", "dtrn", "/dtrn", "blockquote", "/blockquote"};
    static const char* const kDropped[] = {"k",  "tr",   "ex",  "abr",    "gr",
                                           "co", "kref", "etm", "script", "style"};
    std::string out;
    int nDropping = 0;  // depth inside dropped elements
    std::string dropping;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            const std::size_t end = s.find('>', i);
            if (end == std::string_view::npos) {
                break;  // a tag cut short holds no text
            }
            std::string tag(s.substr(i + 1, end - i - 1));
            const std::size_t cut = tag.find_first_of(" \t\n/", tag[0] == '/' ? 1 : 0);
            std::string name = tag.substr(0, cut);
            std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            });
            const bool closing = !name.empty() && name[0] == '/';
            const std::string bare = closing ? name.substr(1) : name;
            const bool selfClosing = !tag.empty() && tag.back() == '/';
            const bool dropped = type == 'x' || bare == "script" || bare == "style"
                                     ? std::any_of(std::begin(kDropped), std::end(kDropped),
                                                   [&](const char* d) { return bare == d; })
                                     : false;
            if (dropped && !selfClosing) {
                nDropping += closing ? (nDropping > 0 ? -1 : 0) : 1;
            }
            if (std::any_of(std::begin(kLineTags), std::end(kLineTags),
                            [&](const char* t) { return name == t; }) &&
                nDropping == 0) {
                out += '\n';
            }
            i = end;
            continue;
        }
        if (nDropping > 0) {
            continue;
        }
        if (s[i] == '&') {
            const std::size_t semi = s.find(';', i);
            const std::string_view ref = semi == std::string_view::npos || semi - i > 10
                                             ? std::string_view()
                                             : s.substr(i + 1, semi - i - 1);
            static const std::pair<const char*, const char*> kNamed[] = {
                {"lt", "<"},    {"gt", ">"},   {"amp", "&"},
                {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
            std::string decoded;
            for (const auto& [name, text] : kNamed) {
                if (ref == name) {
                    decoded = text;
                }
            }
            if (decoded.empty() && ref.size() > 1 && ref[0] == '#') {
                const bool hex = ref[1] == 'x' || ref[1] == 'X';
                const unsigned long code = std::strtoul(
                    std::string(ref.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
                if (code >= 0x20 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                    AppendUtf8(decoded, static_cast<char32_t>(code));
                }
            }
            if (!decoded.empty()) {
                out += decoded;
                i = semi;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

std::string StardictText(std::string_view data, const std::string& sequence, std::string& error) {
    std::string text;
    std::size_t at = 0;
    // a definition may end before the sequence does: its last fields are then empty
    for (std::size_t k = 0; at < data.size() && (sequence.empty() || k < sequence.size()); ++k) {
        const bool bNamed = sequence.empty();  // each field starts with its type
        const char type = bNamed ? data[at++] : sequence[k];
        // the upper-case types (sounds, pictures) are binary: none is text
        if (!IsStardictTextType(type)) {
            error =
                "a field of the type " + StardictTypeName(type) + ", which lxdict does not read";
            return "";
        }
        const bool bLast = !bNamed && k + 1 == sequence.size();
        std::size_t end = bLast ? data.size() : data.find('\0', at);
        if (end == std::string_view::npos) {
            end = data.size();  // the last field of a definition may lack its NUL
        }
        if (type != 't') {  // phonetics are no translation
            const std::string_view field = data.substr(at, end - at);
            text += type == 'm' ? std::string(field) : MarkupToText(field, type);
            text += '\n';
        }
        at = end + 1;
    }
    return text;
}

namespace {

// The .idx entries, then the .syn ones, each merged with the entries of the same word just
// before it (both files are sorted), handed on with their definitions' translations.
ReadResult GiveStardictEntries(const std::string& ifoPath, const StardictWords& idx,
                               const StardictWords& syn, const DictdReadings& readings,
                               DictdStats& st, const DictdSink& sink) {
    SourceEntry e{{}, {}, ifoPath, 0};
    std::unordered_set<std::string> seen;
    std::string error;
    bool bOpen = false;
    auto give = [&]() {
        bOpen = false;
        return KeepWhatFits(e, e.headword, st) ? sink(e, error) : true;
    };
    const std::size_t nAll = idx.Count() + syn.Count();
    for (std::size_t i = 0; i < nAll; ++i) {
        const bool bSyn = i >= idx.Count();
        const std::string_view word = bSyn ? syn.Word(i - idx.Count()) : idx.Word(i);
        const std::size_t definition = bSyn ? syn.target[i - idx.Count()] : i;
        ++(bSyn ? st.nSynonyms : st.nEntries);
        if (bOpen && (word != e.headword || i == idx.Count())) {
            if (!give()) {
                return {false, error};
            }
        } else if (bOpen) {
            ++st.nMerged;
        }
        if (!bOpen) {
            e.headword = std::string(word);
            e.items.clear();
            e.line = static_cast<int>(i + 1);
            seen.clear();
            bOpen = true;
        }
        const std::string_view text = readings.Of(definition);
        for (std::string& item : SplitAt(std::string(text.substr(text.find('\n') + 1)), '\n')) {
            if (!item.empty() && seen.insert(item).second) {
                e.items.push_back(std::move(item));
            }
        }
    }
    if (bOpen && !give()) {
        return {false, error};
    }
    return {true, ""};
}

// The companion files of NAME.ifo: NAME.idx (or .idx.gz), NAME.dict.dz (or .dict), NAME.syn.
std::string Companion(const std::string& stem, std::initializer_list<const char*> exts) {
    for (const char* ext : exts) {
        if (FileExists(stem + ext)) {
            return stem + ext;
        }
    }
    return "";
}

}  // namespace

std::vector<std::string> StardictFiles(const std::string& ifoPath) {
    const std::string stem =
        EndsWith(ifoPath, ".ifo") ? ifoPath.substr(0, ifoPath.size() - 4) : ifoPath;
    return {stem + ".ifo", Companion(stem, {".idx", ".idx.gz"}),
            Companion(stem, {".dict.dz", ".dict"}), Companion(stem, {".syn"})};
}

ReadResult ReadStardictEach(const std::string& path, const DictdSink& sink, DictdStats* stats,
                            const std::function<void(std::size_t)>& expect) {
    DictdStats local;
    DictdStats& st = stats != nullptr ? *stats : local;
    const std::vector<std::string> files = StardictFiles(path);
    StardictIfo ifo;
    ReadResult r = ReadStardictIfo(files[0], ifo);
    if (!r.ok) {
        return r;
    }
    if (files[1].empty() || files[2].empty()) {
        return Fail(files[0], 0,
                    files[1].empty() ? "no .idx beside it" : "no .dict.dz or .dict beside it");
    }
    StardictWords idx;
    const std::size_t nOffset = ifo.b64 ? 8 : 4;
    r = ReadWordRecords(files[1], nOffset + 4, idx, [&](std::string_view numbers) {
        const std::uint64_t size = BigEndian(numbers.substr(nOffset, 4));
        idx.spans.push_back(
            {BigEndian(numbers.substr(0, nOffset)), static_cast<std::uint32_t>(size)});
        return std::string();
    });
    if (!r.ok) {
        return r;
    }
    StardictWords syn;
    if (!files[3].empty()) {
        r = ReadWordRecords(files[3], 4, syn, [&](std::string_view numbers) {
            const std::uint64_t target = BigEndian(numbers);
            syn.target.push_back(static_cast<std::uint32_t>(target));
            return target < idx.Count() ? std::string()
                                        : "names entry " + std::to_string(target + 1) + " of " +
                                              std::to_string(idx.Count()) + " in the .idx";
        });
        if (!r.ok) {
            return r;
        }
    }
    DictdReadings readings;
    readings.start.resize(idx.Count());
    readings.size.resize(idx.Count());
    std::string problem;
    std::size_t nProblem = 0;
    const DataSpansResult read =
        ReadDataSpans(files[2], idx.spans, [&](std::size_t i, std::string_view data) {
            if (!problem.empty()) {
                return;
            }
            const std::string text = StardictText(data, ifo.sequence, problem);
            nProblem = i;
            AddReading(idx.Word(i), text, readings, i, st, false);
        });
    if (!read.ok || !problem.empty()) {
        const std::size_t n = read.ok ? nProblem : read.nPastEnd;
        return {false, n < idx.Count()
                           ? files[1] + ": entry " + std::to_string(n + 1) + " (" +
                                 SafeQuote(idx.Word(n)) + "): " + (read.ok ? problem : read.error)
                           : read.error};
    }
    if (expect) {
        expect(readings.nBytes + syn.words.size());
    }
    return GiveStardictEntries(files[0], idx, syn, readings, st, sink);
}

ReadResult ReadStardict(const std::string& path, std::vector<SourceEntry>& out, DictdStats* stats) {
    return ReadStardictEach(
        path,
        [&out](SourceEntry& e, std::string&) {
            out.push_back(std::move(e));
            return true;
        },
        stats);
}

}  // namespace lxdict
