// `lxdict lookup [--json] [--analyser FILE] FILE WORD|- [--then ACTIONS]`: the main dialog's
// look-up, made by the program's own code on the headless layer; `-` looks up each line of
// standard input.
//
// The program starts as WinMain starts it (host window and main dialog), in a scratch program
// folder without a configuration and with its own Windows directory, so that nothing of the
// user's settings is read or written. Slot 0 is pointed at FILE, WORD goes into the search
// field and the dialog is sent the first dictionary button's command. The actions then arrive
// as a user's keys and scroll-bar clicks through the layer's input path, routed as the
// program's message loop routes them, and the headword list's own procedure pages through the
// dictionary. All of it runs on one thread, the headless session's in-process mode.
#include "tools/lxdict/lookup.h"
#include "resources/program_resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/engine.h"
#include "morph/morph.h"
#include "platform/cp1252.h"
#include "platform/headless/session.h"
#include "platform/instance.h"
#include "resources/resource.h"
#include "shell/shell.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/engine_host.h"
#include "tools/lxdict/examine.h"
#include "tools/lxdict/inputfile.h"
#include "tools/lxdict/words.h"

namespace lxdict {
namespace {

namespace fs = std::filesystem;

enum class Action { Up, Down, PageUp, PageDown, ScrollUp, ScrollDown };

struct Request {
    bool json = false;
    std::string file;  // UTF-8, as given
    std::string word;  // UTF-8, as given
    std::vector<Action> actions;
    std::string analyser;  // UTF-8; empty for none
};

struct ActionName {
    const char* name;
    Action action;
};
constexpr ActionName kActionNames[] = {
    {"up", Action::Up},         {"down", Action::Down},     {"pgup", Action::PageUp},
    {"pgdn", Action::PageDown}, {"sbup", Action::ScrollUp}, {"sbdown", Action::ScrollDown},
};

bool ParseActions(const std::string& list, std::vector<Action>& out, std::string& problem) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string name = list.substr(start, end - start);
        bool known = false;
        for (const ActionName& a : kActionNames) {
            if (name == a.name) {
                out.push_back(a.action);
                known = true;
            }
        }
        if (!known) {
            problem = "unknown action '" + name + "' (up, down, pgup, pgdn, sbup, sbdown)";
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool ParseRequest(int argc, char** argv, Request& req, std::string& problem) {
    int nPositional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--json") {
            req.json = true;
        } else if (arg == "--then") {
            if (i + 1 >= argc) {
                problem = "--then needs a list of actions";
                return false;
            }
            if (!ParseActions(argv[++i], req.actions, problem)) {
                return false;
            }
        } else if (arg == "--analyser") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                problem = "--analyser needs a transducer file (*.automorf.bin)";
                return false;
            }
            req.analyser = argv[++i];
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            problem = "unknown option " + arg;
            return false;
        } else if (nPositional == 0) {
            req.file = arg;
            ++nPositional;
        } else if (nPositional == 1) {
            req.word = arg;
            ++nPositional;
        } else {
            ++nPositional;
        }
    }
    if (nPositional != 2) {
        problem = "lookup takes a FILE and a WORD";
        return false;
    }
    return true;
}

// An empty program folder (also the Windows directory) that nobody can write into and that
// nothing outlives: a folder made and removed at once, reached through a descriptor held
// open, so that even a killed look-up leaves nothing behind. The look-up writes nothing.
//
// Made on a memory file system when there is one (the user's runtime folder, else /dev/shm):
// making and removing a folder on a disk's journalled file system can cost more than the
// whole look-up.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern;
        for (const char* base : {runtime, "/dev/shm", tmp, "/tmp"}) {
            if (base == nullptr || *base == '\0') {
                continue;
            }
            pattern = std::string(base) + "/lxdict-lookup-XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr) {
                break;
            }
            pattern.clear();
        }
        if (pattern.empty()) {
            return;
        }
        fd_ = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        rmdir(pattern.c_str());
        const std::string alias = "/proc/self/fd/" + std::to_string(fd_);
        struct stat info;
        if (fd_ >= 0 && stat(alias.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            path_ = alias;
        }
    }
    ~ScratchFolder() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// The word (UTF-8) into the search field and the first dictionary button pressed.
void SearchFor(const std::string& word) {
    std::string search = lx::Utf8ToCp1252(word).substr(0, kTextSize - 2);
    SetDlgItemText(hMainDlg, IDC_SEARCHTEXT, search.c_str());
    SendMessage(hMainDlg, WM_COMMAND, IDC_DICTBUTTON1,
                MAKELPARAM(HandleToWord(GetDlgItem(hMainDlg, IDC_DICTBUTTON1)), BN_CLICKED));
}

bool Refused(const lx::headless::Session& session) {
    for (const lx::headless::MessageBoxRecord& box : session.MessageBoxes()) {
        if (box.text == kRefusedMessage) {
            return true;
        }
    }
    return false;
}

void DoAction(lx::headless::Session& session, HWND hList, Action action) {
    if (action == Action::ScrollUp || action == Action::ScrollDown) {
        session.ClickScrollArrow(hList, SB_VERT, action == Action::ScrollUp);
        return;
    }
    // The keys are a user's keys in the headword list: after a match the focus is in the
    // translations list, so it is moved there first.
    if (session.Focus() != hList) {
        SetFocus(hList);
        session.RunUntilIdle();
    }
    switch (action) {
        case Action::Up:
            session.Key(VK_UP);
            break;
        case Action::Down:
            session.Key(VK_DOWN);
            break;
        case Action::PageUp:
            session.Key(VK_PRIOR);
            break;
        default:
            session.Key(VK_NEXT);
            break;
    }
}

struct Window {
    long start = 0;
    std::vector<std::string> rows;  // UTF-8
    int selected = -1;
    std::vector<std::string> translations;
    std::string result;
    std::string lemma;  // UTF-8; the analyser's lemma that was shown, empty for none
};

Window ReadWindow(const lx::headless::Session& session, HWND hDlg) {
    Window w;
    w.start = lWindowStart;
    HWND hList = GetDlgItem(hDlg, IDC_HEADWORDS);
    for (const std::string& row : session.Items(hList)) {
        w.rows.push_back(ToUtf8(row));
    }
    w.selected = session.CurSel(hList);
    for (const std::string& item : session.Items(GetDlgItem(hDlg, IDC_TRANSLATIONS))) {
        w.translations.push_back(ToUtf8(item));
    }
    w.result = ToUtf8(session.Text(GetDlgItem(hDlg, IDC_RESULTTEXT)));
    w.lemma = ToUtf8(szLemmaUsed);
    return w;
}

std::string JsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : ", ") + JsonString(items[i]);
    }
    return out + "]";
}

// With an analyser, "lemma" says which of its lemmas was shown (null for none).
void PrintJson(const Window& w, bool withLemma) {
    std::string selected = w.selected >= 0 ? std::to_string(w.selected) : "null";
    std::string lemma;
    if (withLemma) {
        lemma = ", \"lemma\": " + (w.lemma.empty() ? std::string("null") : JsonString(w.lemma));
    }
    std::printf(
        "{\"start\": %ld, \"rows\": %s, \"selected\": %s, \"translations\": %s, "
        "\"result\": %s%s}\n",
        w.start, JsonList(w.rows).c_str(), selected.c_str(), JsonList(w.translations).c_str(),
        JsonString(w.result).c_str(), lemma.c_str());
}

void PrintReadable(const Window& w) {
    for (std::size_t r = 0; r < w.rows.size(); ++r) {
        bool selected = static_cast<int>(r) == w.selected;
        std::printf("%s %8ld  %s\n", selected ? ">" : " ", w.start + static_cast<long>(r),
                    ForTerminal(w.rows[r]).c_str());
    }
    std::printf("\ntranslations:\n");
    for (const std::string& item : w.translations) {
        std::printf("  %s\n", ForTerminal(item).c_str());
    }
    std::printf("result: %s\n", ForTerminal(w.result).c_str());
    if (!w.lemma.empty()) {
        std::printf("lemma: %s\n", ForTerminal(w.lemma).c_str());
    }
}

// Bytes that are not UTF-8, or a letter outside Windows-1252, cannot be typed into the search
// field: the word is named on standard error, and in batch mode its line of output says so, so
// that the lines still pair up.
bool Holdable(const std::string& word, bool batch, bool json) {
    std::string cp1252;
    std::size_t bad = 0;
    if (lx::Utf8ToCp1252Strict(word, cp1252, &bad)) {
        return true;
    }
    ReportUnholdable("lookup", word, bad);
    if (batch) {
        std::printf(
            "%s\n",
            json ? ("{\"error\": " + JsonString(WhyNotHoldable(word, bad)) + "}").c_str() : "");
    }
    return false;
}

int RefuseFile(const std::string& file) {
    Inspection inspection;
    if (!InspectFile(file, inspection) && !inspection.reason.empty()) {
        return Refuse(inspection.reason);
    }
    return Refuse("the program could not open it");
}

// The analyser's path as the engine takes it, in Windows-1252: through its folder's alias where
// Windows-1252 cannot spell the folder (a home folder of any name), or the file's own where it
// cannot spell the file's name. The file's alias stays open for the process's life.
std::string AnalyserForEngine(const std::string& utf8) {
    if (utf8.empty()) {
        return "";
    }
    const std::string path = utf8.find('/') == std::string::npos ? "./" + utf8 : utf8;
    const std::string fitting = lx::PathForBuffer(path, 4096);
    if (!fitting.empty()) {
        return fitting;
    }
    const int fd = ::open(utf8.c_str(), O_PATH | O_CLOEXEC);
    return fd < 0 ? lx::Utf8ToCp1252(utf8) : "/proc/self/fd/" + std::to_string(fd);
}

// The program started once, then each word looked up as the dialog looks it up: `lookup FILE
// WORD` prints its window, `lookup FILE -` one result a line for each line of standard input.
// The program runs on this thread (the session's in-process mode), so a word costs its look-up
// and no hand-over between threads, which on a busy machine costs more than the look-up.
int RunWords(const Request& req, const std::string& slotPath, const std::string& shownFile,
             const ScratchFolder& scratch) {
    const bool batch = req.word == "-";
    lx::headless::Session session(scratch.path() + "/LEXARO.EXE", scratch.path());
    HINSTANCE hInstance = lx::RegisterInstance(&lx::res::kProgramResources);
    if (!CreateMainWindows(hInstance, nullptr)) {
        std::fputs("lxdict lookup: the program's window could not be made\n", stderr);
        return 1;
    }
    std::snprintf(aSlots[0].path, sizeof aSlots[0].path, "%s", slotPath.c_str());
    SetSlotAnalyser(0, AnalyserForEngine(req.analyser).c_str());
    session.RunUntilIdle();
    HWND hList = GetDlgItem(hMainDlg, IDC_HEADWORDS);
    bool refused = false;
    bool anyUnholdable = false;
    const bool read = ForEachWord({req.word}, [&](const std::string& word, bool) {
        if (!Holdable(word, batch, req.json)) {
            anyUnholdable = true;
            return true;
        }
        SearchFor(word);
        session.RunUntilIdle();
        if (Refused(session)) {
            refused = true;
            return false;
        }
        for (Action action : req.actions) {
            DoAction(session, hList, action);
        }
        if (req.json) {
            PrintJson(ReadWindow(session, hMainDlg), !req.analyser.empty());
        } else if (!batch) {
            PrintReadable(ReadWindow(session, hMainDlg));
        } else {
            const std::string result = ToUtf8(session.Text(GetDlgItem(hMainDlg, IDC_RESULTTEXT)));
            std::printf("%s\n", ForTerminal(result).c_str());
        }
        return true;
    });
    CloseAllDictionaries();
    if (refused) {
        return RefuseFile(shownFile);
    }
    if (!read) {
        std::fputs("lxdict lookup: standard input could not be read\n", stderr);
    }
    if (std::fflush(stdout) != 0 || !read) {
        return kExitRefused;
    }
    return anyUnholdable ? kExitProblems : kExitOk;
}

}  // namespace

int RunLookup(int argc, char** argv) {
    Request req;
    std::string problem;
    if (!ParseRequest(argc, argv, req, problem)) {
        return UsageError(problem, "lookup");
    }
    std::error_code ec;
    std::string absoluteFile = fs::absolute(req.file, ec).string();
    std::string slotPath;
    if (!SlotPathFor(req.file, slotPath)) {
        return RefuseFile(req.file);
    }
    // A named analyser that cannot be used is the caller's mistake, not "no analyser". What is
    // no regular file is refused before the loader opens it: reading a pipe would wait for ever.
    if (!req.analyser.empty()) {
        const std::string why = WhyNotAFile(req.analyser);
        if (!why.empty() || !lx::morph::LoadTransducer(req.analyser, lx::morph::Mode::Analysis)) {
            std::fprintf(stderr, "lxdict lookup: cannot read the analyser %s: %s\n",
                         ForErrorTerminal(req.analyser).c_str(),
                         why.empty() ? "not a transducer" : why.c_str());
            return kExitRefused;
        }
    }
    ScratchFolder scratch;
    if (!scratch.ok()) {
        std::fputs(
            "lxdict lookup: cannot make a scratch folder in $XDG_RUNTIME_DIR, /dev/shm, "
            "$TMPDIR or /tmp (or /proc is missing)\n",
            stderr);
        return 1;
    }
    return RunWords(req, slotPath, ec ? req.file : absoluteFile, scratch);
}

}  // namespace lxdict
