// `lxdict find [--config FILE] [-l LANGUAGE]... [-d LABEL]... [--json] WORD... | -` and
// `lxdict find --list`.
//
// Each word is looked up by the program's own search in every chosen dictionary of the
// configuration; a dictionary that has it gives a block headed "Language / Button" with its
// translations, one a line. With several words, each word's blocks follow a line "word:". The
// program's text is Windows-1252: a word with a character outside it cannot be in any dictionary
// and is reported as not found.
#include "tools/lxdict/find.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "config/config.h"
#include "platform/cp1252.h"
#include "platform/instance.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/shelf.h"
#include "tools/lxdict/userconfig.h"
#include "tools/lxdict/words.h"

namespace lxdict {
namespace {

namespace fs = std::filesystem;

struct FindRequest {
    std::string config;                  // UTF-8; empty for the installed one
    std::vector<std::string> languages;  // -l, UTF-8
    std::vector<std::string> labels;     // -d, UTF-8
    std::vector<std::string> words;      // UTF-8; "-" stands for standard input
    bool json = false;
    bool list = false;
};

const char kFindUsage[] =
    "find takes [--config FILE] [-l LANGUAGE] [-d LABEL] [--json] WORD... (- for standard "
    "input), or --list";

// An option's value: the next argument.
bool TakeValue(int argc, char** argv, int& i, std::string& value, std::string& problem) {
    if (i + 1 >= argc) {
        problem = std::string(argv[i]) + " needs a value";
        return false;
    }
    value = argv[++i];
    return true;
}

bool ParseFind(int argc, char** argv, FindRequest& req, std::string& problem) {
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
            req.words.push_back(arg);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--json") {
            req.json = true;
        } else if (arg == "--list") {
            req.list = true;
        } else if (arg == "--config" || arg == "-l" || arg == "--language" || arg == "-d" ||
                   arg == "--dictionary") {
            if (!TakeValue(argc, argv, i, value, problem)) {
                return false;
            }
            if (arg == "--config") {
                req.config = value;
            } else if (arg == "-l" || arg == "--language") {
                req.languages.push_back(value);
            } else {
                req.labels.push_back(value);
            }
        } else {
            problem = "unknown option " + arg;
            return false;
        }
    }
    if (req.list == !req.words.empty()) {
        problem = kFindUsage;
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

int PrintList(Shelf& shelf, const FindRequest& req) {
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
    return std::fflush(stdout) == 0 ? kExitOk : kExitRefused;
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
    std::vector<std::size_t> chosen;  // the open dictionaries searched
    bool json = false;
    bool named = false;                // several words: each word's blocks are headed by it
    bool anyBlock = false;             // a block was printed; the next one follows a blank line
    bool wordShown = false;            // the current word's heading was printed
    bool anyMissing = false;           // some word was found nowhere
    std::vector<PendingWord> pending;  // read, not yet looked up
    std::vector<Answer> answers;       // word w in dictionary k at w * chosen.size() + k
};

// A batch is answered when it is this long, or before the words run out or input is awaited.
constexpr std::size_t kBatchWords = 1024;

void PrintFound(Finder& f, const ShelfDictionary& d, const std::string& word, const Answer& a) {
    if (f.json) {
        std::string items;
        for (const std::string& t : a.translations) {
            items += (items.empty() ? "" : ", ") + JsonString(ToUtf8(t));
        }
        const std::string other = a.found ? "\"headword\": " + JsonString(ToUtf8(a.headword))
                                  : a.nearest.empty()
                                      ? std::string("\"nearest\": null")
                                      : "\"nearest\": " + JsonString(ToUtf8(a.nearest));
        std::printf(
            "{\"word\": %s, \"language\": %s, \"dictionary\": %s, \"found\": %s, %s, "
            "\"translations\": [%s]}\n",
            JsonString(word).c_str(), JsonString(ToUtf8(d.language)).c_str(),
            JsonString(ToUtf8(d.label)).c_str(), a.found ? "true" : "false", other.c_str(),
            items.c_str());
        return;
    }
    if (!a.found) {
        return;
    }
    std::string block = f.anyBlock ? "\n" : "";
    if (f.named && !f.wordShown) {
        block += ForTerminal(word) + ":\n";
        f.wordShown = true;
    }
    block += ForTerminal(Heading(d)) + "\n";
    for (const std::string& t : a.translations) {
        block += ForTerminal(ToUtf8(t)) + "\n";
    }
    std::fputs(block.c_str(), stdout);
    f.anyBlock = true;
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
    if (found) {
        return;
    }
    f.anyMissing = true;
    const std::string word = ForErrorTerminal(p.word);
    if (!p.holdable) {
        ReportUnholdable("find", p.word, p.at);
    } else if (nearest != nullptr) {
        std::fprintf(stderr, "lxdict find: \"%s\" not found; nearest headword: \"%s\" (%s)\n",
                     word.c_str(), ForErrorTerminal(ToUtf8(nearest->nearest)).c_str(),
                     ForErrorTerminal(Heading(*nearestIn)).c_str());
    } else {
        std::fprintf(stderr, "lxdict find: \"%s\" not found\n", word.c_str());
    }
}

void AnswerPending(Finder& f) {
    const std::size_t nDicts = f.chosen.size();
    f.answers.assign(f.pending.size() * nDicts, Answer{});
    for (std::size_t k = 0; k < nDicts; ++k) {
        for (std::size_t w = 0; w < f.pending.size(); ++w) {
            if (f.pending[w].holdable) {
                SearchShelf(f.shelf, f.chosen[k], f.pending[w].text, f.answers[w * nDicts + k]);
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
    f.pending.push_back(std::move(p));
    if (f.pending.size() >= kBatchWords) {
        AnswerPending(f);
    }
}

// A line of standard input with nothing but blanks is no word.
bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

int RunFind(int argc, char** argv) {
    FindRequest req;
    std::string problem;
    if (!ParseFind(argc, argv, req, problem)) {
        return UsageError(problem, "find");
    }
    const std::string config = req.config.empty() ? InstalledConfiguration() : req.config;
    Shelf shelf;
    std::string error;
    if (!LoadShelf(config, shelf, error)) {
        CloseShelf(shelf);
        std::fprintf(stderr, "lxdict find: %s\n", error.c_str());
        return kExitRefused;
    }
    if (!CheckChoices(shelf, req, problem)) {
        CloseShelf(shelf);
        return UsageError(problem, "find");
    }
    if (req.list) {
        const int status = PrintList(shelf, req);
        CloseShelf(shelf);
        return status;
    }
    Finder f{shelf, OpenChosen(shelf, req), req.json};
    // As grep names files only when given several: one word alone keeps its plain blocks.
    f.named = req.words.size() > 1 ||
              std::find(req.words.begin(), req.words.end(), "-") != req.words.end();
    if (f.chosen.empty()) {
        CloseShelf(shelf);
        std::fprintf(stderr, "lxdict find: none of the chosen dictionaries can be read\n");
        return kExitRefused;
    }
    const bool read = ForEachWord(
        req.words,
        [&f](const std::string& word, bool fromInput) {
            if (!fromInput || !Blank(word)) {
                Take(f, word);
            }
            return true;
        },
        [&f] { AnswerPending(f); });
    AnswerPending(f);
    CloseShelf(shelf);
    if (!read) {
        std::fprintf(stderr, "lxdict find: standard input could not be read\n");
    }
    if (std::fflush(stdout) != 0 || !read) {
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
