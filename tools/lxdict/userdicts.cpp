// The user's own dictionaries: `lxdict add` copies a checked dictionary (and its analyser) into
// the user's folder and gives it a button in the LEXARO.CFG there; `lxdict remove` takes both
// away again. The configurations are read by the program's own functions (config/), so what
// lxdict says fits is what the program shows.
//
// An add checks everything first (the dictionary as `check` does, the analyser as the program
// loads it, the names, the room among the languages and buttons), then writes the files, then
// the configuration's lines in one replace; should that fail, the files go again. A remove
// takes the lines away first, so that the program never offers a button without its file.
#include "tools/lxdict/userdicts.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "config/config.h"
#include "morph/morph.h"
#include "platform/exchange/cp1252.h"
#include "platform/file/replace_file.h"
#include "platform/resource/instance.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/engine_host.h"
#include "tools/lxdict/examine.h"
#include "tools/lxdict/find.h"
#include "tools/lxdict/inputfile.h"
#include "tools/lxdict/options.h"
#include "tools/lxdict/shelf.h"
#include "tools/lxdict/userconfig.h"

namespace lxdict {
namespace {

namespace fs = std::filesystem;

struct UserRequest {
    std::string config;    // UTF-8: the program's configuration; empty for the installed one
    std::string subject;   // add: the dictionary file; remove: the button's label (UTF-8)
    std::string language;  // UTF-8; remove: empty for any
    std::string label;     // UTF-8
    std::string analyser;  // UTF-8; empty for none
};

// An analyser is at most this large: the largest Apertium analysers are some tens of MB.
constexpr std::size_t kMaxAnalyserBytes = std::size_t{1} << 30;
// A button's label with its separator and a three-letter extension fills a definition.
constexpr std::size_t kMaxLabel = kDefinitionSize - 1 - 4;
// The language list the program reads: 79 characters.
constexpr std::size_t kMaxLanguageList = 79;

// The request from the command line; false when the command is done, with its status.
bool ParseRequest(int argc, char** argv, bool add, UserRequest& req, int& status) {
    constexpr int kConfig = kLongOnly;
    const auto take = [&req](int id, const std::string& value, std::string&) {
        std::string& field = id == kConfig ? req.config
                             : id == 'l'   ? req.language
                             : id == 'b'   ? req.label
                                           : req.analyser;
        field = value;
        return true;
    };
    std::vector<std::string> operands;
    const bool parsed =
        add ? ParseCommandLine(argc, argv,
                               {{"config", kConfig, true},
                                {"language", 'l', true},
                                {"button", 'b', true},
                                {"analyser", 'a', true}},
                               take, operands, status)
            : ParseCommandLine(argc, argv, {{"config", kConfig, true}, {"language", 'l', true}},
                               take, operands, status);
    if (!parsed) {
        return false;
    }
    if (operands.size() != 1 || (add && (req.language.empty() || req.label.empty()))) {
        status = UsageError(
            add ? "add takes DICT --language=NAME --button=LABEL" : "remove takes one LABEL",
            add ? "add" : "remove");
        return false;
    }
    req.subject = operands[0];
    return true;
}

// A name the configuration holds as one word, in the program's text: Windows-1252, without the
// separators that would end it early, or the characters that would make it another line,
// section or path.
bool ProgramName(const std::string& utf8, std::size_t nMax, const std::string& what,
                 std::string& cp1252, std::string& problem) {
    const std::string named = what + " \"" + ForErrorTerminal(utf8) + "\" ";
    if (!lx::Utf8ToCp1252Strict(utf8, cp1252)) {
        problem = named + "has a character the program cannot show (it writes Windows-1252)";
        return false;
    }
    if (Bare(cp1252).empty() || cp1252.size() > nMax) {
        problem = named + "must have 1 to " + std::to_string(nMax) + " characters";
        return false;
    }
    for (const char ch : cp1252) {
        // Windows-1252 leaves five bytes undefined: they stand for C1 controls.
        const auto byte = static_cast<unsigned char>(ch);
        const bool control = byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D ||
                             byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (control || std::strchr(" ,[]=;/\\", ch) != nullptr) {
            problem =
                named + "may not hold spaces, commas, control characters or any of [ ] = ; / \\";
            return false;
        }
    }
    return true;
}

// What an add writes, once everything is checked.
struct Addition {
    std::string language;   // Windows-1252: as the program offers it, or as given
    std::string label;      // Windows-1252
    std::string extension;  // ASCII: the dictionary is LEXARO.<extension> in the user's folder
    int key = 0;            // the key of the language's section in the user's file, 1 to 5
    bool listed = false;    // the user's language list names the language already
    std::string list;       // the user's language list with it
    Inspection dictionary;
    std::string analyser;  // the analyser's bytes; empty for none
};

std::string AnalyserName(const std::string& extension) {
    return "LEXARO." + extension + ".bin";
}

// The analyser as the program would load it for a dictionary.
bool AnalyserLoads(const std::string& path) {
    return lx::morph::LoadTransducer(path, lx::morph::Mode::Analysis) != nullptr;
}

// The dictionary as `check` checks it, and the analyser as the program loads it; both read
// whole, so that what is copied is what was checked.
int CheckSources(const UserRequest& req, Addition& a) {
    if (!InspectFile(req.subject, a.dictionary)) {
        return Refuse(a.dictionary.reason);
    }
    const std::vector<std::string> problems = CheckDictionary(a.dictionary);
    for (const std::string& p : problems) {
        std::fprintf(stderr, "lxdict add: %s: %s\n", ForErrorTerminal(req.subject).c_str(),
                     p.c_str());
    }
    if (!problems.empty()) {
        std::fprintf(stderr, "lxdict add: %s is not sound; nothing was added\n",
                     ForErrorTerminal(req.subject).c_str());
        return kExitProblems;
    }
    if (req.analyser.empty()) {
        return kExitOk;
    }
    std::string why = WhyNotAFile(req.analyser);
    if (why.empty() && !AnalyserLoads(req.analyser)) {
        why = "not an analyser the program can read";
    }
    if (why.empty() && !ReadInputFile(req.analyser, kMaxAnalyserBytes, a.analyser, why)) {
        a.analyser.clear();
    }
    if (!why.empty()) {
        std::fprintf(stderr, "lxdict add: cannot use the analyser %s: %s\n",
                     ForErrorTerminal(req.analyser).c_str(), ForErrorTerminal(why).c_str());
        return kExitRefused;
    }
    return kExitOk;
}

// Room for the button: a language the program offers or one more, a label of its own there, and
// one of five buttons free. The problem says what is there instead.
bool CheckRoom(Addition& a, std::string& problem) {
    const std::string offered = OfferedLanguage(a.language);
    std::vector<std::string> languages(aszLanguages, aszLanguages + nLanguages);
    if (offered.empty() && nLanguages >= kMaxLanguages) {
        problem = "Lexaro offers four languages at most, and has them (" + Joined(languages) +
                  "): add the dictionary to one of them";
        return false;
    }
    for (const std::string& l : languages) {
        // The language box chooses by the start of a name: a new name that begins one listed
        // before it would never be chosen again at the next start.
        if (offered.empty() && lx::Cp1252EqualNoCase(l.substr(0, a.language.size()), a.language)) {
            problem = "Lexaro would take \"" + ToUtf8(a.language) + "\" for " + ToUtf8(l) +
                      ", whose name begins so: give the language a name of its own";
            return false;
        }
    }
    if (!offered.empty()) {
        a.language = offered;
    }
    std::vector<std::string> labels = ProgramButtons(a.language);
    const std::vector<UserButton> mine = UserButtons(a.language);
    std::vector<bool> keyTaken(kButtonKeys + 1, false);
    for (const UserButton& b : mine) {
        labels.push_back(b.label);
        keyTaken[static_cast<std::size_t>(b.key)] = true;
    }
    for (const std::string& l : labels) {
        if (SameName(l, a.label)) {
            problem = ToUtf8(a.language) + " has a button \"" + ToUtf8(Bare(l)) +
                      "\" already: give this one another label";
            return false;
        }
    }
    if (labels.size() >= static_cast<std::size_t>(kSlotCount)) {
        problem = ToUtf8(a.language) + " has five buttons already (" + Joined(labels) +
                  "), the most a language has";
        return false;
    }
    for (a.key = 1; keyTaken[static_cast<std::size_t>(a.key)]; ++a.key) {
    }
    const std::string text = UserListText();
    for (const std::string& name : SplitList(text)) {
        a.listed = a.listed || lx::Cp1252EqualNoCase(name, ListedName(a.language));
    }
    const std::size_t end = text.find_last_not_of(", ");
    a.list = (end == std::string::npos ? "" : text.substr(0, end + 1) + ",") + a.language;
    if (!a.listed && a.list.size() > kMaxLanguageList) {
        problem = "your language list would be over the 79 characters the program reads";
        return false;
    }
    return true;
}

bool Taken(const std::string& extension, const std::vector<UserButton>& all) {
    std::error_code ec;
    for (const UserButton& b : all) {
        if (lx::Cp1252EqualNoCase(b.extension, extension)) {
            return true;
        }
    }
    char szAnalyser[kPathSize] = "";
    if (szUserConfigPath[0] != '\0') {
        GetPrivateProfileString(kAnalyserSection, extension.c_str(), "", szAnalyser,
                                sizeof szAnalyser, szUserConfigPath);
    }
    const std::string file = UserFolder() + "/LEXARO." + extension;
    return extension == "CFG" || szAnalyser[0] != '\0' ||
           fs::exists(fs::symlink_status(file, ec)) ||
           fs::exists(fs::symlink_status(UserFolder() + "/" + AnalyserName(extension), ec));
}

// Three letters from the label (Nirea: NIR), with digits in place of the last ones while those
// are taken; false when none is free.
bool ChooseExtension(Addition& a) {
    std::string base;
    for (const char ch : Bare(a.label)) {
        if (base.size() < 3 &&
            ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) {
            base.push_back(static_cast<char>(lx::Cp1252ToUpper(static_cast<unsigned char>(ch))));
        }
    }
    base.resize(3, 'X');
    const std::vector<UserButton> all = AllUserButtons();
    std::vector<std::string> candidates = {base};
    for (int n = 1; n <= 99; ++n) {
        const std::string digits = std::to_string(n);
        candidates.push_back(base.substr(0, 3 - (n < 10 ? 1 : 2)) + digits);
    }
    for (const std::string& c : candidates) {
        if (!Taken(c, all)) {
            a.extension = c;
            return true;
        }
    }
    return false;
}

// The new file at path, whole or not at all.
bool PutFile(const std::string& path, const std::string& bytes, std::string& error) {
    lx::FileReplacement replacement;
    if (!replacement.Begin(path) || !replacement.Commit([&bytes](int fd) {
            return lx::WriteAllTo(fd, bytes.data(), bytes.size());
        })) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// The button's lines in one replace of the user's configuration.
bool WriteLines(const Addition& a) {
    if (!BeginProfileBatch(szUserConfigPath)) {
        return false;
    }
    const std::string key = std::to_string(a.key);
    const std::string definition = a.label + "," + a.extension;
    bool ok = true;
    if (!a.listed) {
        ok = WritePrivateProfileString(szSection, szKeyLanguages, a.list.c_str(),
                                       szUserConfigPath) != FALSE;
    }
    ok = WritePrivateProfileString(a.language.c_str(), key.c_str(), definition.c_str(),
                                   szUserConfigPath) != FALSE &&
         ok;
    if (!a.analyser.empty()) {
        ok = WritePrivateProfileString(kAnalyserSection, a.extension.c_str(),
                                       AnalyserName(a.extension).c_str(),
                                       szUserConfigPath) != FALSE &&
             ok;
    }
    return EndProfileBatch() != FALSE && ok;
}

// The files, then the lines; the files go again when the lines cannot be written.
bool WriteAddition(const Addition& a, std::string& error) {
    std::error_code ec;
    fs::create_directories(UserFolder(), ec);
    FindUserConfiguration(TRUE);
    if (ec || szUserConfigPath[0] == '\0') {
        error = UserConfigFile() + ": " +
                (ec ? ec.message()
                    : "the program cannot name this file (79 characters of Windows-1252)");
        return false;
    }
    const std::string dictionary = UserFolder() + "/LEXARO." + a.extension;
    const std::string analyser = UserFolder() + "/" + AnalyserName(a.extension);
    if (!PutFile(dictionary, a.dictionary.bytes, error)) {
        return false;
    }
    if (!a.analyser.empty() && !PutFile(analyser, a.analyser, error)) {
        RemoveFile(dictionary);
        return false;
    }
    if (!WriteLines(a)) {
        error = UserConfigFile() + ": cannot be written: " + std::strerror(errno);
        RemoveFile(dictionary);
        RemoveFile(analyser);
        return false;
    }
    return true;
}

// The place the new button has, read back as the program reads it: 1 to 5.
int PlaceOf(const Addition& a) {
    LoadLanguageList();
    for (int i = 0; i < kSlotCount; ++i) {
        if (UserButtonKey(a.language.c_str(), i) == a.key) {
            return i + 1;
        }
    }
    return 0;
}

void ReportMisfits(const char* command) {
    for (const std::string& m : UserMisfits()) {
        std::fprintf(stderr, "lxdict %s: %s\n", command, ForErrorTerminal(m).c_str());
    }
}

int AddChecked(Addition& a) {
    std::string problem = UnreadableUserFile();
    if (!problem.empty()) {
        std::fprintf(stderr, "lxdict add: %s; nothing was added\n",
                     ForErrorTerminal(problem).c_str());
        return kExitRefused;
    }
    if (!CheckRoom(a, problem) || !ChooseExtension(a)) {
        std::fprintf(stderr, "lxdict add: %s; nothing was added\n",
                     problem.empty() ? "no free file name in your folder"
                                     : ForErrorTerminal(problem).c_str());
        ReportMisfits("add");
        return kExitProblems;
    }
    if (!WriteAddition(a, problem)) {
        std::fprintf(stderr, "lxdict add: %s; nothing was added\n",
                     ForErrorTerminal(problem).c_str());
        return kExitRefused;
    }
    const int place = PlaceOf(a);
    std::printf("%s / %s: button %d, %s/LEXARO.%s (%d %s)%s\n", ToUtf8(a.language).c_str(),
                ToUtf8(Bare(a.label)).c_str(), place, ForTerminal(UserFolder()).c_str(),
                a.extension.c_str(), a.dictionary.count,
                a.dictionary.count == 1 ? "entry" : "entries",
                a.analyser.empty() ? "" : (", analyser " + AnalyserName(a.extension)).c_str());
    ReportMisfits("add");
    return place != 0 ? kExitOk : kExitProblems;
}

// The user's button that the request names; false with the problem when none or several are.
bool FindUserButton(const UserRequest& req, UserButton& found, std::string& problem) {
    const std::string label = lx::Utf8ToCp1252(req.subject);
    const std::string language = lx::Utf8ToCp1252(req.language);
    std::vector<UserButton> matches;
    std::vector<std::string> mine;
    for (const UserButton& b : AllUserButtons()) {
        mine.push_back(b.language + " / " + Bare(b.label));
        if (SameName(b.label, label) &&
            (language.empty() ||
             lx::Cp1252EqualNoCase(ListedName(b.language), ListedName(language)))) {
            matches.push_back(b);
        }
    }
    if (matches.size() == 1) {
        found = matches[0];
        return true;
    }
    if (matches.size() > 1) {
        std::vector<std::string> languages;
        for (const UserButton& b : matches) {
            languages.push_back(b.language);
        }
        problem = "you have a button \"" + req.subject + "\" in " + Joined(languages) +
                  ": say which with --language";
        return false;
    }
    for (const std::string& l : LanguagesToScan()) {
        for (const std::string& theirs : ProgramButtons(l)) {
            if (SameName(theirs, label) &&
                (language.empty() || lx::Cp1252EqualNoCase(l, language))) {
                problem = "\"" + ToUtf8(l) + " / " + ToUtf8(Bare(theirs)) +
                          "\" is the program's own button; remove takes away only the "
                          "dictionaries you added";
                return false;
            }
        }
    }
    problem = "you have no button \"" + req.subject + "\"" +
              (language.empty() ? "" : " in " + req.language) + " (yours: " + Joined(mine) + ")";
    return false;
}

// Whether another of the user's buttons names the same dictionary.
bool Shared(const UserButton& b) {
    for (const UserButton& other : AllUserButtons()) {
        if ((other.key != b.key || !lx::Cp1252EqualNoCase(other.language, b.language)) &&
            lx::Cp1252EqualNoCase(other.extension, b.extension)) {
            return true;
        }
    }
    return false;
}

// Whether the section holds lines of the user's own (comments, text that is no key) in the
// file as it is: those are never removed.
bool SectionHasNotes(const std::string& name) {
    std::string bytes;
    std::string reason;
    ReadInputFile(UserConfigFile(), static_cast<std::size_t>(kMaxProfileBytes), bytes, reason);
    bool inSection = false;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end;
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            continue;
        }
        if (line[first] == '[') {
            const std::size_t close = line.find(']', first);
            std::string header =
                line.substr(first + 1, close == std::string::npos ? 0 : close - first - 1);
            header.erase(0, header.find_first_not_of(" \t"));
            header.erase(header.find_last_not_of(" \t") + 1);
            inSection = lx::Cp1252EqualNoCase(header, name);
        } else if (inSection && (line[first] == ';' || line.find('=') == std::string::npos)) {
            return true;
        }
    }
    return false;
}

// A section of the user's file left without keys goes too, unless it holds notes of the user's.
void DropIfEmpty(const char* szSectionName) {
    char szKeys[4] = "";
    GetPrivateProfileString(szSectionName, nullptr, "", szKeys, sizeof szKeys, szUserConfigPath);
    if (szKeys[0] == '\0' && !SectionHasNotes(szSectionName)) {
        WritePrivateProfileString(szSectionName, nullptr, nullptr, szUserConfigPath);
    }
}

// The lines of the button in one replace: its definition, its analyser's line, and its
// language from the user's list (and its section) when no button of the user's is left there.
bool RemoveLines(const UserButton& b, bool shared, std::string& analyser) {
    const std::string key = std::to_string(b.key);
    char szAnalyser[kPathSize] = "";
    GetPrivateProfileString(kAnalyserSection, b.extension.c_str(), "", szAnalyser,
                            sizeof szAnalyser, szUserConfigPath);
    analyser = shared ? "" : szAnalyser;
    if (!BeginProfileBatch(szUserConfigPath)) {
        return false;
    }
    bool ok = WritePrivateProfileString(b.language.c_str(), key.c_str(), nullptr,
                                        szUserConfigPath) != FALSE;
    if (!shared && szAnalyser[0] != '\0') {
        ok = WritePrivateProfileString(kAnalyserSection, b.extension.c_str(), nullptr,
                                       szUserConfigPath) != FALSE &&
             ok;
    }
    if (UserButtons(b.language).empty()) {
        std::string list;
        for (const std::string& name : SplitList(UserListText())) {
            if (!lx::Cp1252EqualNoCase(name, ListedName(b.language))) {
                list += (list.empty() ? "" : ",") + name;
            }
        }
        ok = WritePrivateProfileString(szSection, szKeyLanguages,
                                       list.empty() ? nullptr : list.c_str(),
                                       szUserConfigPath) != FALSE &&
             ok;
        DropIfEmpty(b.language.c_str());
        DropIfEmpty(szSection);
    }
    DropIfEmpty(kAnalyserSection);
    return EndProfileBatch() != FALSE && ok;
}

int RemoveFound(const UserButton& b) {
    const bool shared = Shared(b);
    std::string analyser;
    if (!RemoveLines(b, shared, analyser)) {
        std::fprintf(stderr, "lxdict remove: %s: cannot be written: %s; nothing was removed\n",
                     ForErrorTerminal(UserConfigFile()).c_str(), std::strerror(errno));
        return kExitRefused;
    }
    const bool plain = b.extension.find_first_of("/\\") == std::string::npos;
    const std::string dictionary = UserFolder() + "/LEXARO." + lx::Cp1252ToUtf8(b.extension);
    // Only files of the user's folder go, and only those no other button of the user's names.
    if (!shared && plain && !b.extension.empty()) {
        RemoveFile(dictionary);
    }
    if (!analyser.empty() && analyser.find_first_of("/\\") == std::string::npos) {
        RemoveFile(UserFolder() + "/" + lx::Cp1252ToUtf8(analyser));
    }
    std::printf("%s / %s removed%s\n", ToUtf8(b.language).c_str(), ToUtf8(Bare(b.label)).c_str(),
                shared || !plain ? "" : (": " + dictionary).c_str());
    return kExitOk;
}

}  // namespace

int RunAdd(int argc, char** argv) {
    UserRequest req;
    int status = kExitOk;
    if (!ParseRequest(argc, argv, true, req, status)) {
        return status;
    }
    std::string problem;
    Addition a;
    if (!ProgramName(req.language, kNameSize - 2, "the language", a.language, problem) ||
        !ProgramName(req.label, kMaxLabel, "the button", a.label, problem)) {
        return UsageError(problem, "add");
    }
    const int checked = CheckSources(req, a);
    if (checked != kExitOk) {
        return checked;
    }
    std::string error;
    if (!ReadConfigurations(req.config.empty() ? InstalledConfiguration() : req.config, error)) {
        StopEngineHost();
        std::fprintf(stderr, "lxdict add: %s\n", ForErrorTerminal(error).c_str());
        return kExitRefused;
    }
    status = AddChecked(a);
    StopEngineHost();
    return status;
}

int RunRemove(int argc, char** argv) {
    UserRequest req;
    int status = kExitOk;
    if (!ParseRequest(argc, argv, false, req, status)) {
        return status;
    }
    std::string error;
    if (!ReadConfigurations(req.config.empty() ? InstalledConfiguration() : req.config, error)) {
        StopEngineHost();
        std::fprintf(stderr, "lxdict remove: %s\n", ForErrorTerminal(error).c_str());
        return kExitRefused;
    }
    UserButton found;
    std::string problem = UnreadableUserFile();
    if (!problem.empty()) {
        std::fprintf(stderr, "lxdict remove: %s; nothing was removed\n",
                     ForErrorTerminal(problem).c_str());
        status = kExitRefused;
    } else if (!FindUserButton(req, found, problem)) {
        std::fprintf(stderr, "lxdict remove: %s\n", ForErrorTerminal(problem).c_str());
        status = kExitProblems;
    } else {
        status = RemoveFound(found);
    }
    StopEngineHost();
    return status;
}

}  // namespace lxdict
