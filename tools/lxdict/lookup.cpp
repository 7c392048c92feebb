// `lxdict lookup [--json] [--analyser FILE] [--hunspell DIC] FILE WORD|- [--then ACTIONS]`: the
// main dialog's look-up, made by the program's own code on the headless layer; `-` looks up
// each line of standard input.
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
#include "platform/exchange/cp1252.h"
#include "platform/headless/session.h"
#include "platform/resource/instance.h"
#include "resources/resource.h"
#include "shell/shell.h"
#include "tools/lxdict/answer.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/engine_host.h"
#include "tools/lxdict/examine.h"
#include "tools/lxdict/inputfile.h"
#include "tools/lxdict/options.h"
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
    std::string analyser;               // UTF-8; empty for none
    std::string hunspell;               // UTF-8 path of a .dic; empty for none
    std::vector<std::string> operands;  // FILE and WORD, as given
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

enum LookupOption { kJson = kLongOnly, kThen, kAnalyser, kHunspell };

// The request from the command line; false when the command is done, with its status.
bool ParseRequest(int argc, char** argv, Request& req, int& status) {
    std::vector<std::string>& operands = req.operands;
    const auto take = [&req](int id, const std::string& value, std::string& problem) {
        if (id == kJson) {
            req.json = true;
            return true;
        }
        if (id == kThen) {
            return ParseActions(value, req.actions, problem);
        }
        if (id == kHunspell) {
            problem = "--hunspell needs a hunspell dictionary (a .dic with its .aff beside it)";
            req.hunspell = value;
            return value.ends_with(".dic");
        }
        problem = "--analyser needs an analysis file (lxdict compile-analyser makes one)";
        req.analyser = value;
        return !value.empty();
    };
    if (!ParseCommandLine(argc, argv,
                          {{"json", kJson, false},
                           {"then", kThen, true},
                           {"analyser", kAnalyser, true},
                           {"hunspell", kHunspell, true}},
                          take, operands, status)) {
        return false;
    }
    if (operands.size() != 2) {
        status = UsageError("a FILE and a WORD are needed (- for standard input)", "lookup");
        return false;
    }
    req.file = operands[0];
    req.word = operands[1];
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

void PrintJson(const Answer& a) {
    std::string line = "{";
    line.reserve(1024);  // a window of fifteen rows and its translations, mostly
    AppendAnswerJson(line, a, true);
    line.erase(1, 2);  // the members begin with ", "
    line += "}\n";
    std::fputs(line.c_str(), stdout);
}

void PrintReadable(const Answer& a) {
    std::string out = WindowText(a) + "\ntranslations:\n";
    for (const std::string& item : a.translations) {
        out += "  " + ForTerminal(ToUtf8(item)) + "\n";
    }
    out += "result: " + ForTerminal(ToUtf8(a.result)) + "\n";
    if (!a.lemma.empty()) {
        out += "lemma: " + ForTerminal(ToUtf8(a.lemma)) + "\n";
    }
    std::fputs(out.c_str(), stdout);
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

// One run of look-ups and what it met.
struct LookupRun {
    const Request& req;
    lx::headless::Session& session;
    bool batch = false;          // words from standard input
    bool refused = false;        // the program refused the file
    bool anyUnholdable = false;  // a word could not go into the search field
};

// One word looked up and its output written; false to stop.
bool LookUp(LookupRun& run, const std::string& word) {
    const Request& req = run.req;
    if (!Holdable(word, run.batch, req.json)) {
        run.anyUnholdable = true;
        return true;
    }
    SearchFor(word);
    run.session.RunUntilIdle();
    if (Refused(run.session)) {
        run.refused = true;
        return false;
    }
    Answer answer;
    if (run.batch && !req.json && req.actions.empty()) {
        answer.result = ControlText(IDC_RESULTTEXT);
    } else {
        // What the search found, and after the actions what the dialog shows.
        ReadAnswer(0, req.actions.empty(), answer);
        for (Action action : req.actions) {
            DoAction(run.session, GetDlgItem(hMainDlg, IDC_HEADWORDS), action);
        }
        if (!req.actions.empty()) {
            ReadShown(answer);
        }
    }
    if (req.json) {
        PrintJson(answer);
    } else if (!run.batch) {
        PrintReadable(answer);
    } else {
        std::printf("%s\n", ForTerminal(ToUtf8(answer.result)).c_str());
    }
    return std::ferror(stdout) == 0;  // output that cannot be written ends the run
}

// The program started once, then each word looked up as the dialog looks it up: `lookup FILE
// WORD` prints its window, `lookup FILE -` one result a line for each line of standard input.
// The program runs on this thread (the session's in-process mode), so a word costs its look-up
// and no hand-over between threads, which on a busy machine costs more than the look-up.
int RunWords(const Request& req, const std::string& slotPath, const std::string& shownFile,
             const ScratchFolder& scratch) {
    lx::headless::Session session(scratch.path() + "/LEXARO.EXE", scratch.path());
    HINSTANCE hInstance = lx::RegisterInstance(&lx::res::kProgramResources);
    if (!CreateMainWindows(hInstance, nullptr)) {
        std::fputs("lxdict lookup: the program's window could not be made\n", stderr);
        return 1;
    }
    std::snprintf(aSlots[0].path, sizeof aSlots[0].path, "%s", slotPath.c_str());
    SetSlotAnalyser(0, AnalyserForEngine(req.analyser).c_str());
    SetSlotStemmer(0, AnalyserForEngine(req.hunspell).c_str());
    session.RunUntilIdle();
    LookupRun run{req, session, req.word == "-"};
    const bool read = ForEachWord(
        {req.word}, [&run](const std::string& word, bool) { return LookUp(run, word); });
    const bool cut = !run.refused && ReportReadPastEnd("lookup", shownFile);
    CloseAllDictionaries();
    if (run.refused) {
        return RefuseFile(shownFile);
    }
    if (!read) {
        std::fputs("lxdict lookup: standard input could not be read\n", stderr);
        return kExitRefused;
    }
    return run.anyUnholdable || cut ? kExitProblems : kExitOk;
}

}  // namespace

int RunLookup(int argc, char** argv) {
    Request req;
    if (int status = kExitOk; !ParseRequest(argc, argv, req, status)) {
        return status;
    }
    std::error_code ec;
    std::string absoluteFile = fs::absolute(req.file, ec).string();
    std::string slotPath;
    if (!SlotPathFor(req.file, slotPath)) {
        return RefuseFile(req.file);
    }
    // A named analyser that cannot be used is the caller's mistake, not "no analyser". The
    // loader refuses what is no regular file without waiting on it (a pipe would wait for
    // ever); the file it opens is kept open and the engine's load shares it: it is opened once.
    lx::morph::TransducerPtr analyser;
    if (!req.analyser.empty()) {
        analyser = lx::morph::LoadTransducer(req.analyser, lx::morph::Mode::Analysis);
        if (!analyser) {
            const std::string why = WhyNotAFile(req.analyser);
            std::fprintf(stderr, "lxdict lookup: cannot read the analyser %s: %s\n",
                         ForErrorTerminal(req.analyser).c_str(),
                         why.empty() ? "not an analysis file (lxdict compile-analyser makes one)"
                                     : why.c_str());
            return kExitRefused;
        }
    }
    // hunspell's files are read by the helper, which says nothing of them: what is plainly no
    // dictionary is refused here.
    for (const std::string& file :
         {req.hunspell, req.hunspell.substr(0, req.hunspell.size() - 4) + ".aff"}) {
        const std::string why = req.hunspell.empty() ? "" : WhyNotAFile(file);
        if (!why.empty()) {
            std::fprintf(stderr, "lxdict lookup: cannot read the hunspell dictionary %s: %s\n",
                         ForErrorTerminal(file).c_str(), why.c_str());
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
