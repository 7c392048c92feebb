// Reading tab-separated sources and dict-server databases.
#include "tools/lxdict/readers.h"

#include <zlib.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <unordered_set>

#include "engine/engine.h"
#include "platform/cp1252.h"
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

// Reads the first `wanted` bytes of a data file (fewer when it is shorter): what the index
// reaches, so that a small file that inflates without end costs no more than its index says.
// gzread also reads a file that is not compressed as it is.
bool ReadDataPrefix(const std::string& path, std::size_t wanted, std::string& data) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[65536];
    int n = 0;
    while (data.size() < wanted) {
        const std::size_t ask = std::min(sizeof buffer, wanted - data.size());
        n = gzread(f, buffer, static_cast<unsigned>(ask));
        if (n <= 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    int err = Z_OK;
    gzerror(f, &err);
    gzclose(f);
    return n >= 0 && (err == Z_OK || err == Z_STREAM_END);
}

std::string StemOf(const std::string& path) {
    for (const char* ext : {".index", ".dict.dz", ".dict"}) {
        if (EndsWith(path, ext)) {
            return path.substr(0, path.size() - std::strlen(ext));
        }
    }
    return path;
}

// The definition's first line repeats the headword, as written and perhaps followed by its
// pronunciation between slashes; index headwords are often folded to small letters and
// stripped of punctuation, so the two are compared by the program's own collation.
bool RepeatsHeadword(const std::string& line, const std::string& headword) {
    std::string text = Trim(line);
    const std::size_t slash = text.find(" /");
    if (slash != std::string::npos && text.size() > slash + 2 && text.back() == '/') {
        text = Trim(text.substr(0, slash));
    }
    return CompareSimple(lx::Utf8ToCp1252(text).c_str(), lx::Utf8ToCp1252(headword).c_str()) == 0;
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

// Keeps what the program can show; counts what it leaves out.
bool Fits(const std::string& utf8, std::size_t limit, std::string& cp1252) {
    return lx::Utf8ToCp1252Strict(utf8, cp1252) && !cp1252.empty() && cp1252.size() <= limit &&
           cp1252.find_first_of(std::string("\0\n,", 3)) == std::string::npos;
}

// A dict-server headword with the translations of all its definitions, in order.
struct DictdHeadword {
    std::string word;  // as the first definition writes it
    std::string key;   // as the index writes it: the fallback when word does not fit
    std::vector<std::string> items;
    int line;  // of its first index line
};

void AddDictdEntry(DictdHeadword& h, const std::string& file, std::vector<SourceEntry>& out,
                   DictdStats& stats) {
    std::string cp;
    if (!Fits(h.word, kMaxPlainHeadword, cp)) {
        h.word = h.key;
    }
    if (!Fits(h.word, kMaxPlainHeadword, cp)) {
        ++stats.nSkippedEntries;
        return;
    }
    SourceEntry e{std::move(h.word), {}, file, h.line};
    std::unordered_set<std::string> seen;  // a repeat's definition may say the same
    for (std::string& item : h.items) {
        if (!seen.insert(item).second) {
            continue;
        }
        if (e.items.size() < kMaxItemCount && Fits(item, kMaxItemChars, cp)) {
            e.items.push_back(std::move(item));
        } else {
            ++stats.nSkippedItems;
        }
    }
    if (e.items.empty()) {
        e.items.push_back("");
    }
    out.push_back(std::move(e));
}

// The headword as the definition's first line writes it (index keys are often folded to
// small letters and stripped of punctuation); the key when that line is not the headword.
std::string HeadwordOf(const std::string& key, const std::string& definition) {
    const std::string first = Trim(definition.substr(0, definition.find('\n')));
    if (!RepeatsHeadword(first, key)) {
        return key;
    }
    const std::size_t slash = first.find(" /");
    return PlainHyphens(
        slash != std::string::npos && first.back() == '/' ? Trim(first.substr(0, slash)) : first);
}

// One line of a dict-server index.
struct IndexLine {
    std::string key;
    unsigned long long offset = 0;
    unsigned long long length = 0;
    int line = 0;
};

// Reads the index whole; reach is where its furthest definition ends.
ReadResult ReadDictdIndex(const std::string& indexPath, std::vector<IndexLine>& index,
                          std::size_t& reach) {
    InputLines in;
    std::string reason;
    if (!in.Open(indexPath, kMaxDictionaryBytes, reason)) {
        return {false, reason};
    }
    std::string text;
    for (int line = 1; in.Next(text); ++line) {
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty()) {
            continue;
        }
        const std::vector<std::string> fields = SplitAt(text, '\t');
        IndexLine e{fields[0], 0, 0, line};
        if (fields.size() < 3 || !DecodeBase64Number(fields[1], e.offset) ||
            !DecodeBase64Number(fields[2], e.length)) {
            return Fail(indexPath, line, "not a headword, offset and length");
        }
        reach = static_cast<std::size_t>(std::max<unsigned long long>(reach, e.offset + e.length));
        index.push_back(std::move(e));
    }
    if (!in.Failed().empty()) {
        return {false, in.Failed()};
    }
    return {true, ""};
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
    return "has a character outside Windows-1252 (byte " + std::to_string(at + 1) + ")";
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
    std::vector<std::string> lines = SplitAt(text, '\n');
    if (!lines.empty() && RepeatsHeadword(lines[0], headword)) {
        lines.erase(lines.begin());
    }
    std::vector<std::string> items;
    std::unordered_set<std::string> seen;  // one definition may list 100,000 items
    for (const std::string& raw : lines) {
        std::string line = Trim(raw);
        line = Trim(line.substr(SkipNumbering(line)));
        std::replace(line.begin(), line.end(), ';', ',');
        for (const std::string& part : SplitAt(line, ',')) {
            std::string item = PlainHyphens(Trim(part));
            if (!item.empty() && seen.insert(item).second) {
                items.push_back(std::move(item));
            }
        }
    }
    return items;
}

ReadResult ReadDictd(const std::string& path, std::vector<SourceEntry>& out, DictdStats* stats) {
    DictdStats local;
    DictdStats& st = stats != nullptr ? *stats : local;
    const std::string indexPath = StemOf(path) + ".index";
    const std::string dataPath = DictdDataPath(path);
    std::vector<IndexLine> index;
    std::size_t reach = 0;
    ReadResult r = ReadDictdIndex(indexPath, index, reach);
    if (!r.ok) {
        return r;
    }
    if (dataPath.empty()) {
        return Fail(indexPath, 0, "no .dict.dz or .dict beside it");
    }
    if (reach > kMaxDictdData) {
        return Fail(indexPath, 0,
                    "its definitions reach " + std::to_string(reach) +
                        " bytes into the data; more than the " +
                        std::to_string(kMaxDictdData >> 20) + " MiB this tool reads");
    }
    std::string data;
    if (!ReadDataPrefix(dataPath, reach, data)) {
        return Fail(dataPath, 0, "cannot be read or decompressed");
    }
    std::vector<DictdHeadword> merged;
    std::unordered_map<std::string, std::size_t> byKey;  // index key -> merged entry
    for (const IndexLine& e : index) {
        if (e.offset > data.size() || e.length > data.size() - e.offset) {
            return Fail(indexPath, e.line, "definition lies past the end of " + dataPath);
        }
        ++st.nEntries;
        const std::string key = Trim(e.key);
        if (key.rfind("00database", 0) == 0 || key.rfind("00-database", 0) == 0) {
            ++st.nSkippedInfo;
            continue;
        }
        const std::string definition = data.substr(e.offset, e.length);
        const auto [at, added] = byKey.emplace(key, merged.size());
        if (added) {
            merged.push_back({HeadwordOf(key, definition), key, {}, e.line});
        } else {
            ++st.nMerged;
        }
        std::vector<std::string>& items = merged[at->second].items;
        for (std::string& item : SplitDefinition(key, definition)) {
            items.push_back(std::move(item));
        }
    }
    for (DictdHeadword& h : merged) {
        AddDictdEntry(h, indexPath, out, st);
    }
    return {true, ""};
}

}  // namespace lxdict
