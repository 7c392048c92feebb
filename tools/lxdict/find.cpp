// `lxdict find [--config=FILE] [-l LANGUAGE]... [-d LABEL]... [--json]
// [--match=exact|prefix|fuzzy | --near] [--max=N] WORD... | -` and `lxdict find --list`.
//
// Each word is looked up by the program's own search in every chosen dictionary of the
// configuration; a dictionary that has it gives a block headed "Language / Button" with its
// translations, one a line (with --near, the window of rows the program shows; with --match
// prefix or fuzzy, the headwords that matched). With several words, each word's blocks follow a
// line "word:". The program's text is Windows-1252: a word with a character outside it cannot
// be in any dictionary and is reported as not found.
#include "tools/lxdict/find.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "config/config.h"
#include "platform/exchange/cp1252.h"
#include "platform/resource/instance.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/matching.h"
#include "tools/lxdict/options.h"
#include "tools/lxdict/shelf.h"
#include "tools/lxdict/userconfig.h"
#include "tools/lxdict/words.h"

namespace lxdict {
namespace {

namespace fs = std::filesystem;

// How a word is matched: the program's own look-up, with the rows it shows for --near.
enum class Strategy { Exact, Prefix, Fuzzy, Near };

struct FindRequest {
    std::string config;                  // UTF-8; empty for the installed one
    std::vector<std::string> languages;  // -l, UTF-8
    std::vector<std::string> labels;     // -d, UTF-8
    std::vector<std::string> words;      // UTF-8; "-" stands for standard input
    Strategy strategy = Strategy::Exact;
    std::size_t max = 20;  // prefix and fuzzy: the most headwords listed per dictionary
    bool json = false;
    bool list = false;
};

enum FindOption { kConfig = kLongOnly, kJson, kList, kMatch, kNear, kMax };

bool TakeFindOption(FindRequest& req, int id, const std::string& value, std::string& problem) {
    switch (id) {
        case kConfig:
            req.config = value;
            return true;
        case 'l':
            req.languages.push_back(value);
            return true;
        case 'd':
            req.labels.push_back(value);
            return true;
        case kJson:
            req.json = true;
            return true;
        case kList:
            req.list = true;
            return true;
        case kNear:
            req.strategy = Strategy::Near;
            return true;
        case kMatch:
            req.strategy = value == "prefix"  ? Strategy::Prefix
                           : value == "fuzzy" ? Strategy::Fuzzy
                                              : Strategy::Exact;
            problem = "--match takes exact, prefix or fuzzy";
            return value == "exact" || value == "prefix" || value == "fuzzy";
        default: {  // kMax
            char* end = nullptr;
            const unsigned long n = std::strtoul(value.c_str(), &end, 10);
            req.max = n;
            problem = "--max takes a number of headwords from 1 to 100000";
            return !value.empty() && value[0] != '-' && *end == '\0' && n >= 1 && n <= 100000;
        }
    }
}

// The request from the command line; false when the command is done, with its status.
bool ParseFind(int argc, char** argv, FindRequest& req, int& status) {
    if (!ParseCommandLine(
            argc, argv,
            {{"config", kConfig, true},
             {"language", 'l', true},
             {"dictionary", 'd', true},
             {"json", kJson, false},
             {"list", kList, false},
             {"match", kMatch, true},
             {"near", kNear, false},
             {"max", kMax, true}},
            [&req](int id, const std::string& value, std::string& problem) {
                return TakeFindOption(req, id, value, problem);
            },
            req.words, status)) {
        return false;
    }
    if (req.list == !req.words.empty()) {
        status = UsageError(req.list ? "--list takes no WORD"
                                     : "no WORD given (- reads them "
                                       "from standard input)",
                            "find");
        return false;
    }
    return true;
}

// A name without the access key's '&', in the program's text.
std::string WithoutMark(std::string cp1252) {
    cp1252.push_back('\0');
    LabelWithoutAccessMark(cp1252.data());
    return cp1252.c_str();
}

// Whether name (the program's text) is one of the wanted ones (UTF-8), or none is wanted.
bool Matches(const std::vector<std::string>& wanted, const std::string& name) {
    if (wanted.empty()) {
        return true;
    }
    for (const std::string& w : wanted) {
        if (lx::Cp1252EqualNoCase(WithoutMark(lx::Utf8ToCp1252(w)), WithoutMark(name))) {
            return true;
        }
    }
    return false;
}

// Every wanted name must be one the configuration gives; the problem lists those it gives.
bool AllKnown(const std::vector<std::string>& wanted, const std::vector<std::string>& names,
              const std::string& what, std::string& problem) {
    for (const std::string& w : wanted) {
        bool known = false;
        std::string all;
        for (std::size_t i = 0; i < names.size(); ++i) {
            known = known || Matches({w}, names[i]);
            if (std::find(names.begin(), names.begin() + static_cast<long>(i), names[i]) ==
                names.begin() + static_cast<long>(i)) {
                all += (all.empty() ? "" : ", ") + ToUtf8(names[i]);
            }
        }
        if (!known) {
            problem = "no " + what + " \"" + w + "\" in the configuration (" + all + ")";
            return false;
        }
    }
    return true;
}

bool CheckChoices(const Shelf& shelf, const FindRequest& req, std::string& problem) {
    std::vector<std::string> labels;
    for (const ShelfDictionary& d : shelf.dictionaries) {
        labels.push_back(d.label);
    }
    if (!AllKnown(req.languages, shelf.languages, "language", problem) ||
        !AllKnown(req.labels, labels, "dictionary button", problem)) {
        return false;
    }
    // Each name is known, yet together they may choose nothing: a button of another language.
    std::string theirs;
    for (const ShelfDictionary& d : shelf.dictionaries) {
        if (Matches(req.languages, d.language)) {
            if (Matches(req.labels, d.label)) {
                return true;
            }
            theirs += (theirs.empty() ? "" : ", ") + ToUtf8(d.label);
        }
    }
    problem =
        "the languages chosen with -l have no such dictionary button (they have " + theirs + ")";
    return false;
}

std::string Heading(const ShelfDictionary& d) {
    return ToUtf8(d.language) + " / " + ToUtf8(d.label);
}

// Opens the chosen dictionaries; each one that cannot be read is named on standard error.
std::vector<std::size_t> OpenChosen(Shelf& shelf, const FindRequest& req) {
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < shelf.dictionaries.size(); ++i) {
        const ShelfDictionary& d = shelf.dictionaries[i];
        if (!Matches(req.languages, d.language) || !Matches(req.labels, d.label)) {
            continue;
        }
        std::string reason;
        if (OpenShelfDictionary(shelf, i, reason)) {
            chosen.push_back(i);
        } else {
            std::fprintf(stderr, "lxdict find: %s: %s: %s\n", ForErrorTerminal(Heading(d)).c_str(),
                         kRefusedMessage, ForErrorTerminal(reason).c_str());
        }
    }
    return chosen;
}

void PrintList(Shelf& shelf, const FindRequest& req) {
    OpenChosen(shelf, req);
    for (std::size_t i = 0; i < shelf.dictionaries.size(); ++i) {
        const ShelfDictionary& d = shelf.dictionaries[i];
        if (!Matches(req.languages, d.language) || !Matches(req.labels, d.label)) {
            continue;
        }
        const std::string entries = d.open ? std::to_string(d.entries) : "";
        if (req.json) {
            std::printf("{\"language\": %s, \"dictionary\": %s, \"file\": %s, \"entries\": %s}\n",
                        JsonString(ToUtf8(d.language)).c_str(), JsonString(ToUtf8(d.label)).c_str(),
                        d.shownPath.empty() ? "null" : JsonString(d.shownPath).c_str(),
                        d.open ? entries.c_str() : "null");
        } else {
            std::printf("%-20s %-20s %10s  %s\n", ForTerminal(ToUtf8(d.language)).c_str(),
                        ForTerminal(ToUtf8(d.label)).c_str(), d.open ? entries.c_str() : "-",
                        d.shownPath.empty() ? "-" : ForTerminal(d.shownPath).c_str());
        }
    }
    for (const std::string& misfit : UserMisfits()) {
        std::fprintf(stderr, "lxdict find: %s\n", ForErrorTerminal(misfit).c_str());
    }
}

// A word read and waiting for its look-ups.
struct PendingWord {
    std::string word;    // UTF-8, as given
    std::string text;    // the program's text of it
    bool holdable;       // the program can hold it
    std::size_t at = 0;  // where it stops being holdable
};

// The state of one run over its words. Words are looked up in batches, dictionary by
// dictionary: where dictionaries share an engine slot (more than five), each takes the slot
// once per batch instead of once per word, and with it its analyser, which a slot loads again
// for each dictionary that comes into it.
struct Finder {
    Shelf& shelf;
    const FindRequest& req;
    std::vector<std::size_t> chosen;    // the open dictionaries searched
    bool named = false;                 // several words: each word's blocks are headed by it
    bool anyBlock = false;              // a block was printed; the next one follows a blank line
    bool wordShown = false;             // the current word's heading was printed
    bool anyMissing = false;            // some word was found nowhere
    std::vector<PendingWord> pending;   // read, not yet looked up
    std::vector<Answer> answers;        // word w in dictionary k at w * chosen.size() + k
    std::vector<KeyedHeadwords> keyed;  // fuzzy: each chosen dictionary's, once read
};

// A batch is answered when it is this long, or before the words run out or input is awaited.
constexpr std::size_t kBatchWords = 1024;

bool ListsHeadwords(Strategy s) {
    return s == Strategy::Prefix || s == Strategy::Fuzzy;
}

// The JSON object of one word in one dictionary.
std::string JsonLine(const Finder& f, const ShelfDictionary& d, const std::string& word,
                     const Answer& a) {
    std::string line = "{\"word\": " + JsonString(word) + ", \"language\": ";
    AppendJsonText(line, d.language);
    line += ", \"dictionary\": ";
    AppendJsonText(line, d.label);
    const Strategy s = f.req.strategy;
    if (!ListsHeadwords(s)) {
        AppendAnswerJson(line, a, s == Strategy::Near);
        return line + "}\n";
    }
    line += s == Strategy::Prefix ? ", \"match\": \"prefix\"" : ", \"match\": \"fuzzy\"";
    line +=
        a.found ? ", \"found\": true, \"headwords\": [" : ", \"found\": false, \"headwords\": [";
    std::string edits;
    for (std::size_t i = 0; i < a.matches.size(); ++i) {
        line += i == 0 ? "" : ", ";
        AppendJsonText(line, a.matches[i].headword);
        edits += i == 0 ? "" : ", ";
        edits += std::to_string(a.matches[i].edits);
    }
    line += "]";
    if (s == Strategy::Fuzzy) {
        line += ", \"edits\": [" + edits + "]";
    }
    return line + "}\n";
}

// The lines of one dictionary's block, under its heading; empty when it has no block.
std::string BlockBody(const Finder& f, const Answer& a) {
    std::string body;
    if (f.req.strategy == Strategy::Near) {
        return WindowText(a);
    }
    if (!a.found) {
        return body;
    }
    if (ListsHeadwords(f.req.strategy)) {
        for (const Match& m : a.matches) {
            body += ForTerminal(ToUtf8(m.headword)) + "\n";
        }
        return body;
    }
    for (const std::string& t : a.translations) {
        body += ForTerminal(ToUtf8(t)) + "\n";
    }
    return body;
}

void PrintFound(Finder& f, const ShelfDictionary& d, const std::string& word, const Answer& a) {
    if (f.req.json) {
        std::fputs(JsonLine(f, d, word, a).c_str(), stdout);
        return;
    }
    const std::string body = BlockBody(f, a);
    if (body.empty()) {
        return;
    }
    std::string block = f.anyBlock ? "\n" : "";
    if (f.named && !f.wordShown) {
        block += ForTerminal(word) + ":\n";
        f.wordShown = true;
    }
    block += ForTerminal(Heading(d)) + "\n" + body;
    std::fputs(block.c_str(), stdout);
    f.anyBlock = true;
}

// Says on standard error that no dictionary had the word, with what was near it.
void ReportMissing(const Finder& f, const PendingWord& p, const Answer* nearest,
                   const ShelfDictionary* nearestIn) {
    const std::string word = ForErrorTerminal(p.word);
    if (!p.holdable) {
        ReportUnholdable("find", p.word, p.at);
    } else if (f.req.strategy == Strategy::Prefix) {
        std::fprintf(stderr, "lxdict find: no headword begins with \"%s\"\n", word.c_str());
    } else if (f.req.strategy == Strategy::Fuzzy) {
        const int limit = FuzzyLimit(CollationKeys(p.text.c_str(), false).size());
        std::fprintf(stderr, "lxdict find: no headword is within %d edit%s of \"%s\"\n", limit,
                     limit == 1 ? "" : "s", word.c_str());
    } else if (nearest != nullptr) {
        std::fprintf(stderr, "lxdict find: \"%s\" not found; nearest headword: \"%s\" (%s)\n",
                     word.c_str(), ForErrorTerminal(ToUtf8(nearest->nearest)).c_str(),
                     ForErrorTerminal(Heading(*nearestIn)).c_str());
    } else {
        std::fprintf(stderr, "lxdict find: \"%s\" not found\n", word.c_str());
    }
}

// Prints what the dictionaries gave for a word, and when none had it, why or what is near.
void Report(Finder& f, const PendingWord& p, const Answer* answers) {
    bool found = false;
    const Answer* nearest = nullptr;
    const ShelfDictionary* nearestIn = nullptr;
    f.wordShown = false;
    for (std::size_t k = 0; k < f.chosen.size(); ++k) {
        const ShelfDictionary& d = f.shelf.dictionaries[f.chosen[k]];
        PrintFound(f, d, p.word, answers[k]);
        found = found || answers[k].found;
        if (answers[k].nearness > (nearest != nullptr ? nearest->nearness : -1)) {
            nearest = &answers[k];
            nearestIn = &d;
        }
    }
    if (!found) {
        f.anyMissing = true;
        ReportMissing(f, p, nearest, nearestIn);
    }
}

// One word's answer in the k-th chosen dictionary, by the request's strategy.
void Search(Finder& f, std::size_t k, const std::string& text, Answer& a) {
    const Strategy s = f.req.strategy;
    if (!ListsHeadwords(s)) {
        SearchShelf(f.shelf, f.chosen[k], text, s == Strategy::Near, a);
        return;
    }
    a = Answer{};
    if (!SelectShelfDictionary(f.shelf, f.chosen[k])) {
        return;
    }
    if (s == Strategy::Prefix) {
        a.matches = PrefixMatches(text, f.req.max);
    } else {
        // Each word is measured against every headword: they are read once per run.
        f.keyed.resize(f.chosen.size());
        if (f.keyed[k].texts.empty()) {
            f.keyed[k] = ReadKeyedHeadwords();
        }
        a.matches = FuzzyMatches(text, f.keyed[k], f.req.max);
    }
    a.found = !a.matches.empty();
}

// Whether word w was found in some chosen dictionary.
bool FoundAnywhere(const Finder& f, std::size_t w) {
    const std::size_t nDicts = f.chosen.size();
    for (std::size_t k = 0; k < nDicts; ++k) {
        if (f.answers[w * nDicts + k].found) {
            return true;
        }
    }
    return false;
}

// hunspell's stems are the last fall-back of every dictionary: they are tried only for the words
// that no dictionary has as a headword or through its analysis, so that a word of one language
// starts no helper for the dictionaries of the others.
void AnswerPending(Finder& f) {
    const std::size_t nDicts = f.chosen.size();
    f.answers.assign(f.pending.size() * nDicts, Answer{});
    for (const BOOL bStems : {FALSE, TRUE}) {
        bStemsWanted = bStems;
        for (std::size_t k = 0; k < nDicts; ++k) {
            if (bStems && (ListsHeadwords(f.req.strategy) ||
                           f.shelf.dictionaries[f.chosen[k]].stemmer.empty())) {
                continue;
            }
            for (std::size_t w = 0; w < f.pending.size(); ++w) {
                if (f.pending[w].holdable && !(bStems && FoundAnywhere(f, w))) {
                    Search(f, k, f.pending[w].text, f.answers[w * nDicts + k]);
                }
            }
        }
    }
    for (std::size_t w = 0; w < f.pending.size(); ++w) {
        Report(f, f.pending[w], &f.answers[w * nDicts]);
    }
    f.pending.clear();
}

void Take(Finder& f, const std::string& word) {
    PendingWord p{word, "", false};
    p.holdable = lx::Utf8ToCp1252Strict(word, p.text, &p.at);
    // The search field holds 79 characters.
    p.text.resize(std::min<std::size_t>(p.text.size(), kTextSize - 2));
    f.pending.push_back(std::move(p));
    if (f.pending.size() >= kBatchWords) {
        AnswerPending(f);
    }
}

// A line of standard input with nothing but blanks is no word.
bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The words looked up and their answers printed; false when standard input could not be read.
bool FindWords(Finder& f) {
    const bool read = ForEachWord(
        f.req.words,
        [&f](const std::string& word, bool fromInput) {
            if (!fromInput || !Blank(word)) {
                Take(f, word);
            }
            return std::ferror(stdout) == 0;  // output that cannot be written ends the run
        },
        [&f] { AnswerPending(f); });
    AnswerPending(f);
    if (!read) {
        std::fprintf(stderr, "lxdict find: standard input could not be read\n");
    }
    return read;
}

}  // namespace

int RunFind(int argc, char** argv) {
    FindRequest req;
    if (int status = kExitOk; !ParseFind(argc, argv, req, status)) {
        return status;
    }
    const std::string config = req.config.empty() ? InstalledConfiguration() : req.config;
    Shelf shelf;
    std::string error;
    if (!LoadShelf(config, shelf, error)) {
        CloseShelf(shelf);
        std::fprintf(stderr, "lxdict find: %s\n", error.c_str());
        return kExitRefused;
    }
    if (std::string problem; !CheckChoices(shelf, req, problem)) {
        CloseShelf(shelf);
        return UsageError(problem, "find");
    }
    if (req.list) {
        PrintList(shelf, req);
        CloseShelf(shelf);
        return kExitOk;
    }
    Finder f{shelf, req, OpenChosen(shelf, req)};
    // As grep names files only when given several: one word alone keeps its plain blocks.
    f.named = req.words.size() > 1 ||
              std::find(req.words.begin(), req.words.end(), "-") != req.words.end();
    if (f.chosen.empty()) {
        CloseShelf(shelf);
        std::fprintf(stderr, "lxdict find: none of the chosen dictionaries can be read\n");
        return kExitRefused;
    }
    const bool read = FindWords(f);
    CloseShelf(shelf);
    if (!read) {
        return kExitRefused;
    }
    return f.anyMissing ? kExitProblems : kExitOk;
}

std::string InstalledConfiguration() {
    const fs::path bin = fs::path(lx::ModulePath()).parent_path();
    const fs::path candidates[] = {bin / ".." / "lib" / "lexaro" / "LEXARO.CFG",
                                   bin / ".." / "lexaro" / "LEXARO.CFG"};
    for (const fs::path& c : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(c, ec)) {
            return c.lexically_normal().string();
        }
    }
    return candidates[0].lexically_normal().string();
}

}  // namespace lxdict
