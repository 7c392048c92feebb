// Reading tab-separated sources and dict-server databases.
#include "tools/lxdict/readers.h"

#include <zlib.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "platform/cp1252.h"
#include "tools/lxdict/dictfile.h"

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

// Reads a whole data file; gzread also reads a file that is not compressed as it is.
bool ReadWholeData(const std::string& path, std::string& data) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) {
        data.append(buffer, static_cast<std::size_t>(n));
    }
    int err = Z_OK;
    gzerror(f, &err);
    gzclose(f);
    return n == 0 && (err == Z_OK || err == Z_STREAM_END);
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

void AddDictdEntry(const std::string& headword, const std::string& definition,
                   const std::string& file, int line, std::vector<SourceEntry>& out,
                   DictdStats& stats) {
    std::string cp;
    const std::string word = Trim(headword);
    if (word.rfind("00database", 0) == 0 || word.rfind("00-database", 0) == 0) {
        ++stats.nSkippedInfo;
        return;
    }
    if (!Fits(word, kMaxPlainHeadword, cp)) {
        ++stats.nSkippedEntries;
        return;
    }
    SourceEntry e{word, {}, file, line};
    for (const std::string& item : SplitDefinition(word, definition)) {
        if (e.items.size() < kMaxItemCount && Fits(item, kMaxItemChars, cp)) {
            e.items.push_back(item);
        } else {
            ++stats.nSkippedItems;
        }
    }
    if (e.items.empty()) {
        e.items.push_back("");
    }
    out.push_back(std::move(e));
}

}  // namespace

ReadResult ReadTsv(const std::string& path, std::vector<SourceEntry>& out) {
    return ReadTsvEach(path, [&out](SourceEntry& e, std::string&) {
        out.push_back(std::move(e));
        return true;
    });
}

ReadResult ReadTsvEach(const std::string& path,
                       const std::function<bool(SourceEntry&, std::string& error)>& sink) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail(path, 0, "cannot be read");
    }
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty()) {
            continue;
        }
        const std::size_t tab = text.find('\t');
        if (tab == std::string::npos) {
            return Fail(path, line, "no tab between the headword and its translations");
        }
        SourceEntry e{text.substr(0, tab), SplitAt(text.substr(tab + 1), ','), path, line};
        if (std::string error; !sink(e, error)) {
            return {false, error};
        }
    }
    if (in.bad()) {
        return Fail(path, line, "read error");
    }
    return {true, ""};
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
    for (const std::string& raw : lines) {
        std::string line = Trim(raw);
        line = Trim(line.substr(SkipNumbering(line)));
        std::replace(line.begin(), line.end(), ';', ',');
        for (const std::string& part : SplitAt(line, ',')) {
            std::string item = PlainHyphens(Trim(part));
            if (!item.empty() && std::find(items.begin(), items.end(), item) == items.end()) {
                items.push_back(item);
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
    std::ifstream index(indexPath, std::ios::binary);
    if (!index) {
        return Fail(indexPath, 0, "cannot be read");
    }
    if (dataPath.empty()) {
        return Fail(indexPath, 0, "no .dict.dz or .dict beside it");
    }
    std::string data;
    if (!ReadWholeData(dataPath, data)) {
        return Fail(dataPath, 0, "cannot be read or decompressed");
    }
    std::string text;
    int line = 0;
    while (std::getline(index, text)) {
        ++line;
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
        if (offset > data.size() || length > data.size() - offset) {
            return Fail(indexPath, line, "definition lies past the end of " + dataPath);
        }
        ++st.nEntries;
        AddDictdEntry(fields[0], data.substr(offset, length), indexPath, line, out, st);
    }
    return {true, ""};
}

}  // namespace lxdict
