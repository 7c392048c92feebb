// The real program on a private X server with a window manager, driven by xdotool as a
// person would: clipboard in, a look-up by access key, another translation, Enter on "Bai",
// and the translation still on the clipboard after the program has ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop/selection_probe.h"
#include "tests/desktop/xvfb.h"
#include "tests/shell/program_fixture.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace lx::desktoptest {
namespace {

namespace fs = std::filesystem;

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) {
        s.pop_back();
    }
    return s;
}

// The one window with exactly this name (xdotool's own search ignores case), else "".
std::string WindowNamed(const std::string& name, bool onlyVisible) {
    std::vector<std::string> argv{"xdotool", "search"};
    if (onlyVisible) {
        argv.push_back("--onlyvisible");
    }
    argv.insert(argv.end(), {"--name", "^" + name + "$"});
    std::istringstream ids(RunTool(argv).out);
    std::string id, found;
    int count = 0;
    while (std::getline(ids, id)) {
        if (Trim(RunTool({"xdotool", "getwindowname", id}).out) == name) {
            found = id;
            ++count;
        }
    }
    return count == 1 ? found : "";
}

std::string ClipboardText() {
    return RunTool({"xclip", "-o", "-selection", "clipboard"}).out;
}

std::string FocusWindow() {
    return Trim(RunTool({"xdotool", "getwindowfocus"}).out);
}

// A number that xwininfo prints after the label, or -1.
int InfoValue(const std::string& info, const std::string& label) {
    std::size_t at = info.find(label);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
}

// The client area's position on the screen.
std::pair<int, int> Placed(const std::string& window) {
    std::string info = RunTool({"xwininfo", "-id", window}).out;
    return {InfoValue(info, "Absolute upper-left X:"), InfoValue(info, "Absolute upper-left Y:")};
}

std::string PlacedText(const std::string& window) {
    std::pair<int, int> at = Placed(window);
    return std::to_string(at.first) + "," + std::to_string(at.second);
}

class ProgramOnDesktop : public ::testing::Test {
  protected:
    // The window manager of the session; the tests of what managers differ in run under more.
    virtual std::string WindowManager() const { return "openbox"; }
    virtual int Dpi() const { return 96; }
    void SetUp() override {
        for (std::string tool : {std::string("Xvfb"), WindowManager(), std::string("xdotool"),
                                 std::string("xclip"), std::string("xprop")}) {
            if (!tool.empty() && !OnPath(tool)) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        server_ = std::make_unique<Xvfb>(WindowManager(), Dpi());
        if (!server_->Running()) {
            GTEST_SKIP() << "Xvfb does not start";
        }
        ASSERT_TRUE(WindowManager().empty() || server_->ManagerRunning())
            << WindowManager() << " did not start on " << server_->Display();
        folder_ = std::make_unique<lxtest::TempDir>("lexaro-e2e");
        root_ = folder_->path();
        fs::create_directories(root_ + "/prog");
        fs::create_directories(root_ + "/config");
        for (const char* name : {"LEXARO.EXE", "LEXARO.HLP", "WINHELP.HLP"}) {
            fs::copy_file(std::string(LEXARO_PROGRAM_DIR) + "/" + name, root_ + "/prog/" + name);
        }
        Write("prog/LEXARO.CFG", shelltest::kTwoLanguages);
        Write("prog/LEXARO.EIN", shelltest::PlainDictionary({{"aita", "father"},
                                                             {"ama", "mother"},
                                                             {"etxe", "house,home,building"},
                                                             {"txakur", "dog"}}));
    }
    void TearDown() override {
        Stop();
        if (HasFailure() && !root_.empty()) {
            std::cerr << "The program's standard error:\n" << ProgramErrors() << "\n";
        }
        server_.reset();
        folder_.reset();
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string ProgramErrors() {
        std::ifstream in(root_ + "/stderr.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Settings() {
        std::ifstream in(root_ + "/config/LEXARO.INI", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void SetClipboard(const std::string& text) {
        RunTool({"xclip", "-i", "-selection", "clipboard"}, text, {}, false);
        ASSERT_TRUE(Eventually([&] { return ClipboardText() == text; }))
            << "xclip did not come to serve \"" << text << "\"";
    }

    // Starts the program and waits for its dialog; returns its X window id.
    std::string Start(std::vector<std::string> env = {}) {
        std::string program = root_ + "/" + programDir_ + "/LEXARO.EXE";
        env.push_back("XDG_CONFIG_HOME=" + root_ + "/config");
        env.push_back("XDG_DATA_HOME=" + root_ + "/data");  // no dictionaries of the tester's own
        std::vector<std::string> envStrings = EnvironmentWith(env);
        std::vector<char*> envp = Pointers(envStrings);
        char* const argv[] = {program.data(), nullptr};
        // What the program says on its way out, for the failure messages.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (root_ + "/stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = -1;
            return "";
        }
        std::string window;
        if (!Eventually([&] { return !(window = WindowNamed("Lexaro", true)).empty(); })) {
            int status = 0;
            bool ended = waitpid(pid_, &status, WNOHANG) == pid_;
            if (ended) {
                pid_ = -1;
            }
            ADD_FAILURE() << "the dialog did not show: the program "
                          << (ended ? "has ended" : "still runs") << "; status " << status << "\n"
                          << RunTool({"xwininfo", "-root", "-tree"}).out;
            return "";
        }
        // The first frame has been drawn once the manager has given the window its state.
        if (!Eventually([&] { return Property(window, "WM_STATE").find("Normal") != npos; })) {
            ADD_FAILURE() << "the dialog never had WM_STATE Normal: "
                          << Property(window, "WM_STATE");
            return "";
        }
        if (!FocusOn(window)) {
            return "";
        }
        return window;
    }
    // Keys go to the window with the input focus: activated as a person would, and waited for.
    bool FocusOn(const std::string& window) {
        int tries = 0;
        if (Eventually([&] {
                if (tries++ % 40 == 0) {  // again, should a manager still starting have missed it
                    RunTool({"xdotool", "windowactivate", window});
                }
                return FocusWindow() == window;
            })) {
            return true;
        }
        ADD_FAILURE() << "window " << window << " did not get the input focus; " << FocusWindow()
                      << " has it";
        return false;
    }
    // One tool run types them all, in order: the server queues them for the focus window,
    // and the program takes them in that order whatever they open or close.
    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> argv{"xdotool", "key", "--clearmodifiers"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        RunResult typed = RunTool(argv);
        EXPECT_EQ(typed.exitCode, 0) << "xdotool did not type the keys: " << typed.err;
    }
    // Waits for the program's end; its exit code, or -1 when it is still running.
    int Ended() {
        int status = 0;
        bool ended = Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) {
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        pid_ = -1;
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (code != 0) {
            ADD_FAILURE() << "the program said: " << ProgramErrors();
        }
        return code;
    }
    void Stop() {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::string Property(const std::string& window, const std::string& name) {
        return RunTool({"xprop", "-id", window, name}).out;
    }

    static constexpr std::size_t npos = std::string::npos;
    std::unique_ptr<Xvfb> server_;
    std::unique_ptr<lxtest::TempDir> folder_;
    std::string root_;                 // folder_'s path
    std::string programDir_ = "prog";  // under root_
    pid_t pid_ = -1;
};

TEST_F(ProgramOnDesktop, BaiLeavesTheChosenTranslationOnTheClipboard) {
    SetClipboard("etxe");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    // Alt+E: "&Euskaratik"; the focus lands in the translations; Down picks "home".
    Keys({"alt+e", "Down", "Return"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_EQ(ClipboardText(), "home");
}

// The keeper is the program file itself: LEXARO.EXE alone, with its configuration and one
// dictionary, still leaves the translation on the clipboard after it has ended.
TEST_F(ProgramOnDesktop, TheProgramFileAloneKeepsTheTranslationAfterItEnds) {
    fs::remove(root_ + "/prog/LEXARO.HLP");
    fs::remove(root_ + "/prog/WINHELP.HLP");
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ + "/prog")) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files, (std::vector<std::string>{"LEXARO.CFG", "LEXARO.EIN", "LEXARO.EXE"}));
    SetClipboard("txakur");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    Keys({"alt+e", "Return"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_EQ(ClipboardText(), "dog");
    EXPECT_EQ(ProgramErrors().find("LEXARO:"), std::string::npos)
        << "the keeper took the text; nothing to report:\n"
        << ProgramErrors();
}

// Unpacked into a folder whose path the program's 79 characters of Windows-1252 cannot hold,
// the program still shows its languages and finds its dictionary.
TEST_F(ProgramOnDesktop, AProgramFolderOfAnyPathFindsItsDictionaries) {
    const std::string kFolders[] = {
        std::string(40, 'd') + "/" + std::string(40, 'e'),
        "\u0142\u00F3d\u017A",
    };
    for (const std::string& folder : kFolders) {
        SCOPED_TRACE(folder);
        fs::create_directories(fs::path(root_ + "/" + folder).parent_path());
        fs::rename(root_ + "/" + programDir_, root_ + "/" + folder);
        programDir_ = folder;
        SetClipboard("txakur");
        std::string window = Start();
        ASSERT_FALSE(window.empty());
        Keys({"alt+e", "Return"});
        ASSERT_EQ(Ended(), 0);
        EXPECT_EQ(ClipboardText(), "dog");
    }
}

TEST_F(ProgramOnDesktop, EzLeavesTheClipboardAsItWas) {
    SetClipboard("etxe");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    Keys({"alt+e", "Down", "Escape"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_EQ(ClipboardText(), "etxe");
}

TEST_F(ProgramOnDesktop, TypedWordsAreLookedUp) {
    SetClipboard("txakur");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    // Tab from the language box into the search field selects its text; typing replaces it.
    Keys({"Tab", "a", "m", "a", "alt+e", "Return"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_EQ(ClipboardText(), "mother");
}

TEST_F(ProgramOnDesktop, AccentedLettersAreTypedAndKeptThroughTheClipboard) {
    SetClipboard("etxe");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    // After the look-up the focus is in the translations; Tab goes on to the result field,
    // whose text is selected and replaced by what is typed.
    ASSERT_TRUE(desktop::BindSpareKeycodes({"eacute", "EuroSign"}));
    Keys({"alt+e", "Tab", "k", "a", "f", "eacute", "space", "EuroSign", "Return"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_EQ(ClipboardText(), "kaf\xc3\xa9 \xe2\x82\xac");
}

TEST_F(ProgramOnDesktop, AlwaysOnTopShowsInTheWindowStateAndIsSaved) {
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
    Keys({"alt+b"});
    EXPECT_TRUE(Eventually([&] {
        return Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos;
    })) << "Alt+B did not put the dialog on top: "
        << Property(window, "_NET_WM_STATE");
    Keys({"Escape"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_NE(Settings().find("Gainean=1"), std::string::npos) << Settings();
}

TEST_F(ProgramOnDesktop, ASavedAlwaysOnTopHoldsFromTheStart) {
    Write("config/LEXARO.INI", "[Lexaro]\nGainean=1\nx=120\ny=90\n");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(Eventually([&] {
        return Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos;
    })) << "the saved setting did not put the dialog on top: "
        << Property(window, "_NET_WM_STATE");
    Keys({"alt+b"});  // and off again
    EXPECT_TRUE(Eventually([&] {
        return Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") == std::string::npos;
    })) << "Alt+B did not take the dialog off the top: "
        << Property(window, "_NET_WM_STATE");
    Keys({"Escape"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_NE(Settings().find("Gainean=0"), std::string::npos) << Settings();
}

TEST_F(ProgramOnDesktop, MinimiseShowsTheIconNameAndRestoreBringsTheDialogBack) {
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    std::string placed = RunTool({"xdotool", "getwindowgeometry", window}).out;
    RunTool({"xdotool", "windowminimize", "--sync", window});
    std::string host;
    ASSERT_TRUE(Eventually([&] {
        host = WindowNamed("LEXARO", false);
        return !host.empty() && Property(host, "WM_STATE").find("Iconic") != std::string::npos;
    })) << "the program did not become an icon: host "
        << host;
    EXPECT_NE(Property(host, "WM_ICON_NAME").find("\"LEXARO\""), std::string::npos);
    EXPECT_NE(Property(host, "_NET_WM_ICON").find("32"), std::string::npos) << "the icon of ICON_1";
    // As a person clicking the icon, once: the first restore must hold.
    RunTool({"xdotool", "windowactivate", host});
    EXPECT_TRUE(Eventually([&] {
        return !WindowNamed("Lexaro", true).empty() &&
               Property(host, "WM_STATE").find("Iconic") == std::string::npos;
    })) << "host: "
        << Property(host, "WM_STATE") << Property(host, "_NET_WM_STATE")
        << "dialog: " << Property(window, "WM_STATE") << Property(window, "_NET_WM_STATE");
    // The host stays behind the dialog but is not a second window on the desktop.
    EXPECT_TRUE(Eventually([&] { return WindowNamed("LEXARO", true).empty(); }))
        << "the host stayed on the desktop beside the dialog";
    // Back where it was: neither the icon nor the withdrawn window's parking place moved it.
    EXPECT_EQ(RunTool({"xdotool", "getwindowgeometry", window}).out, placed);
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

// fluxbox keeps a window that was asked to become an icon before it was managed neither shown
// nor as an icon its toolbar can restore: the minimised program must come back from a click on
// its entry there, the newest one at the toolbar's right end.
class ProgramUnderFluxbox : public ProgramOnDesktop {
  protected:
    std::string WindowManager() const override { return "fluxbox"; }
    // The innermost window at the toolbar's right end: the newest entry's button, a window
    // fluxbox makes for each entry.
    std::string EntryAtTheToolbarsEnd() {
        std::istringstream tree(RunTool({"xwininfo", "-root", "-tree"}).out);
        // "   0x200453 (has no name): ()  370x18+370+0  +653+749": indent, id, size, place.
        const std::regex row(
            R"(^( *)(0x[0-9a-f]+) .* (\d+)x(\d+)[-+]\d+[-+]\d+ +([-+]\d+)([-+]\d+)$)");
        std::string line, found;
        long deepest = 0;
        while (std::getline(tree, line)) {
            std::smatch m;
            if (!std::regex_match(line, m, row)) {
                continue;
            }
            const int w = std::stoi(m[3]), h = std::stoi(m[4]);
            const int x = std::stoi(m[5]), y = std::stoi(m[6]);
            if (x <= 1010 && 1010 < x + w && y <= 758 && 758 < y + h && m[1].length() >= deepest) {
                deepest = m[1].length();
                found = m[2];
            }
        }
        return found;
    }
};

TEST_F(ProgramUnderFluxbox, TheToolbarEntryRestoresTheMinimisedProgram) {
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    for (int round = 0; round < 2; ++round) {
        const std::string entry = EntryAtTheToolbarsEnd();
        RunTool({"xdotool", "windowminimize", "--sync", window});
        std::string host;
        ASSERT_TRUE(Eventually([&] {
            host = WindowNamed("LEXARO", false);
            return !host.empty() && Property(host, "WM_STATE").find("Iconic") != std::string::npos;
        })) << "round "
            << round;
        EXPECT_EQ(Property(host, "WM_HINTS").find("group leader"), std::string::npos);
        // The toolbar has the icon's own entry there, in place of the dialog's.
        ASSERT_TRUE(Eventually([&] { return EntryAtTheToolbarsEnd() != entry; }))
            << "round " << round << ": no new toolbar entry for the icon";
        RunTool({"xdotool", "mousemove", "1010", "758", "click", "1"});
        EXPECT_TRUE(Eventually([&] { return !WindowNamed("Lexaro", true).empty(); }))
            << "round " << round << ": host " << Property(host, "WM_STATE") << "dialog "
            << Property(window, "WM_STATE");
    }
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

TEST_F(ProgramOnDesktop, AMovedWindowOpensThereNextTime) {
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    std::string at = RunTool({"xdotool", "getwindowgeometry", window}).out;
    RunTool({"xdotool", "windowmove", "--sync", window, "300", "200"});
    std::string before;
    ASSERT_TRUE(Eventually([&] {
        before = RunTool({"xdotool", "getwindowgeometry", window}).out;
        return before != at;
    })) << "the window manager did not move the window: "
        << at;
    // The program hears of the move before the key, which comes after it.
    Keys({"Escape"});
    ASSERT_EQ(Ended(), 0);
    std::string settings = Settings();
    EXPECT_EQ(settings.find("x=0\n"), std::string::npos) << settings;

    window = Start();
    ASSERT_FALSE(window.empty());
    std::string after = RunTool({"xdotool", "getwindowgeometry", window}).out;
    EXPECT_EQ(after.substr(after.find("Position")), before.substr(before.find("Position")))
        << settings;
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

TEST_F(ProgramOnDesktop, AMissingDictionaryIsReportedInAModalBox) {
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    Keys({"alt+i"});  // "&Ingelesetik": its file LEXARO.INE is not there
    std::string box;
    ASSERT_TRUE(Eventually([&] { return !(box = WindowNamed("Lexaro --- Hutsa", true)).empty(); }))
        << "no box said the dictionary is missing";
    EXPECT_NE(Property(box, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos);
    ASSERT_TRUE(FocusOn(box));
    Keys({"Return"});
    EXPECT_TRUE(Eventually([&] { return WindowNamed("Lexaro --- Hutsa", true).empty(); }))
        << "Return did not close the box";
    ASSERT_TRUE(FocusOn(window));
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

TEST_F(ProgramOnDesktop, TheAboutBoxIsModalForTheWindowManager) {
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    // The help menu, then its last item "&Lexaro" ('l' would pick "&Laguntza sistema" first).
    Keys({"alt+l", "Up", "Return"});
    std::string about;
    ASSERT_TRUE(Eventually([&] { return !(about = WindowNamed("LEXARO", true)).empty(); }))
        << "the about box did not show";
    EXPECT_NE(Property(about, "WM_TRANSIENT_FOR").find("window id"), std::string::npos);
    EXPECT_NE(Property(about, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos);
    Keys({"Return"});
    EXPECT_TRUE(Eventually([&] { return WindowNamed("LEXARO", true).empty(); }))
        << "Return did not close the about box";
    ASSERT_TRUE(FocusOn(window));
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

TEST_F(ProgramOnDesktop, HelpOpensItsWindowAndClosesWithTheProgram) {
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    Keys({"alt+l", "a"});  // "&Aurkibidea"
    ASSERT_TRUE(Eventually([&] { return !WindowNamed("Laguntza", true).empty(); }))
        << "the help window did not show";
    ASSERT_TRUE(FocusOn(window));
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

// The scale the way desktop programs take it: Xft.dpi first, then GDK_SCALE, then
// QT_SCALE_FACTOR, then the screen's own (96 here).
TEST_F(ProgramOnDesktop, TheWindowIsScaledByTheDesktopsDpi) {
    struct Case {
        const char* resources;  // the X resource database, as xrdb loads it; null: none
        std::vector<std::string> env;
        int scalePercent;
    };
    const Case cases[] = {
        {"Xft.dpi:\t192\n", {"GDK_SCALE=", "QT_SCALE_FACTOR="}, 200},
        {"Xft.dpi:\t96\n", {"GDK_SCALE=2", "QT_SCALE_FACTOR="}, 100},
        {nullptr, {"GDK_SCALE=2", "QT_SCALE_FACTOR="}, 200},
        {nullptr, {"GDK_SCALE=", "QT_SCALE_FACTOR=1.5"}, 150},
        {"Xcursor.size:\t24\n", {"GDK_SCALE=", "QT_SCALE_FACTOR="}, 100},
    };
    for (const Case& c : cases) {
        if (c.resources) {
            RunTool({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                     c.resources});
        } else {
            RunTool({"xprop", "-root", "-remove", "RESOURCE_MANAGER"});
        }
        std::string window = Start(c.env);
        ASSERT_FALSE(window.empty()) << c.scalePercent;
        std::string geometry = RunTool({"xdotool", "getwindowgeometry", window}).out;
        std::string want = "Geometry: " + std::to_string(366 * c.scalePercent / 100) + "x" +
                           std::to_string(216 * c.scalePercent / 100);
        EXPECT_NE(geometry.find(want), std::string::npos)
            << (c.resources ? c.resources : "no resources") << geometry;
        Keys({"Escape"});
        ASSERT_EQ(Ended(), 0);
    }
}

// Under a manager that ignores the gravity hint (the frame where the client asked to be), the
// window still opens where it was saved, and a start without a move saves that place again:
// no creep across the screen from start to start.
class ProgramUnderAGravityIgnoringManager : public ProgramOnDesktop {
  protected:
    std::string WindowManager() const override { return ""; }
};

TEST_F(ProgramUnderAGravityIgnoringManager, PositionsDoNotCreep) {
    desktop::GravityIgnoringManager manager(2, 18);
    ASSERT_TRUE(manager.Start());
    Write("config/LEXARO.INI", "[Lexaro]\nx=300\ny=200\n");
    for (int start = 0; start < 3; ++start) {
        std::string window = Start();
        ASSERT_FALSE(window.empty()) << "start " << start;
        std::string at;
        EXPECT_TRUE(Eventually([&] {
            at = RunTool({"xwininfo", "-id", window}).out;
            return at.find("Absolute upper-left X:  300\n") != std::string::npos &&
                   at.find("Absolute upper-left Y:  200\n") != std::string::npos;
        })) << "start "
            << start << at;
        Keys({"Escape"});
        ASSERT_EQ(Ended(), 0) << "start " << start;
        EXPECT_NE(Settings().find("x=300\ny=200\n"), std::string::npos)
            << "start " << start << ": " << Settings();
    }
}

TEST_F(ProgramOnDesktop, AClickElsewhereInTheDialogClosesTheMenu) {
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    Keys({"alt+l"});
    // An empty place of the middle column, below the dictionary buttons.
    RunTool({"xdotool", "mousemove", "--window", window, "180", "150", "click", "1"});
    // With the menu gone, Escape is the dialog's "Ez" again (it comes after the click).
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

TEST_F(ProgramOnDesktop, LosingTheFocusClosesAMenuOrADropDown) {
    if (!OnPath("xmessage")) {
        GTEST_SKIP() << "xmessage is not installed";
    }
    // Another program's window, to give the focus to.
    pid_t other = -1;
    char* const argv[] = {const_cast<char*>("xmessage"), const_cast<char*>("-name"),
                          const_cast<char*>("besterik"), const_cast<char*>("beste bat"), nullptr};
    ASSERT_EQ(posix_spawnp(&other, "xmessage", nullptr, nullptr, argv, environ), 0);
    std::string otherWindow;
    ASSERT_TRUE(Eventually([&] { return !(otherWindow = WindowNamed("besterik", true)).empty(); }))
        << "xmessage did not show its window";
    struct Case {
        const char* what;
        const char* opens;
    };
    const Case cases[] = {
        {"the help menu", "alt+l"},
        {"the language box's list (the focus starts there)", "F4"},
    };
    // The program's windows on the screen: the dialog, and the pop-up while it is open.
    auto shownWindows = [] {
        std::string ids =
            RunTool({"xdotool", "search", "--onlyvisible", "--classname", "lexaro"}).out;
        return std::count(ids.begin(), ids.end(), '\n');
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string window = Start();
        ASSERT_FALSE(window.empty());
        Keys({c.opens});
        ASSERT_TRUE(Eventually([&] { return shownWindows() == 2; })) << "the pop-up did not open";
        // SDL passes on a focus lost only once it has stayed away a moment.
        ASSERT_TRUE(FocusOn(otherWindow));
        EXPECT_TRUE(Eventually([&] { return shownWindows() == 1; }))
            << "the pop-up stayed open with the focus gone";
        ASSERT_TRUE(FocusOn(window));
        // With the pop-up gone, Escape is the dialog's "Ez" again.
        Keys({"Escape"});
        EXPECT_EQ(Ended(), 0);
        Stop();
    }
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

// The desktop's scale as users set it (the Xft.dpi resource, else GDK_SCALE): the whole
// window follows it.
TEST_F(ProgramOnDesktop, TheWindowFollowsTheDesktopsScale) {
    struct Case {
        const char* resources;
        const char* gdkScale;  // null: unset
        int width, height;     // the dialog's client area
    };
    const Case cases[] = {
        {"", nullptr, 366, 216},
        {"Xft.dpi:\t192\n", nullptr, 732, 432},
        {"Xft.antialias:\t1\nXft.dpi:\t144\n", "2", 549, 324},
        {"", "2", 732, 432},
    };
    unsetenv("QT_SCALE_FACTOR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources);
        RunTool({"xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                 c.resources});
        if (c.gdkScale) {
            setenv("GDK_SCALE", c.gdkScale, 1);
        } else {
            unsetenv("GDK_SCALE");
        }
        std::string window = Start();
        unsetenv("GDK_SCALE");
        ASSERT_FALSE(window.empty());
        std::string geometry = RunTool({"xdotool", "getwindowgeometry", window}).out;
        int width = 0, height = 0;
        std::size_t at = geometry.find("Geometry: ");
        ASSERT_NE(at, std::string::npos) << geometry;
        ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height), 2);
        // Dialog units follow the font, whose widths round at each size: a few pixels either way.
        EXPECT_NEAR(width, c.width, c.width / 50) << geometry;
        EXPECT_NEAR(height, c.height, c.height / 50) << geometry;
        Keys({"Escape"});
        EXPECT_EQ(Ended(), 0);
    }
}

// A scale beyond what the screen holds (the 480 dpi ceiling on a 1024 x 768 screen) is brought
// down until the whole dialog, frame and all, is on the screen.
TEST_F(ProgramOnDesktop, AScaleTooLargeForTheScreenStillShowsTheWholeDialog) {
    unsetenv("GDK_SCALE");
    unsetenv("QT_SCALE_FACTOR");
    RunTool({"xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
             "Xft.dpi:\t1000\n"});
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    std::string info = RunTool({"xwininfo", "-frame", "-id", window}).out;
    auto value = [&](const std::string& label) {
        std::size_t at = info.find(label);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
    };
    const int left = value("Absolute upper-left X:"), top = value("Absolute upper-left Y:");
    EXPECT_GE(left, 0) << info;
    EXPECT_GE(top, 0) << info;
    EXPECT_LE(left + value("Width:"), 1024) << info;
    EXPECT_LE(top + value("Height:"), 768) << info;
    EXPECT_GT(value("Width:"), 2 * 366) << "the scale is brought down, not dropped: " << info;
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

// ---------------------------------------------------------------------------------------------
// What window managers differ in: each case runs under openbox and under icewm.
// ---------------------------------------------------------------------------------------------
class ProgramUnderWindowManagers : public ProgramOnDesktop,
                                   public ::testing::WithParamInterface<const char*> {
  protected:
    std::string WindowManager() const override { return GetParam(); }

    bool Viewable(const std::string& window) {
        return RunTool({"xwininfo", "-id", window}).out.find("IsViewable") != std::string::npos;
    }
    // Whether a manager frames the window: its parent is not the root.
    bool Framed(const std::string& window) {
        std::string tree = RunTool({"xwininfo", "-id", window, "-tree"}).out;
        std::size_t at = tree.find("Parent window id:");
        return at != npos &&
               tree.substr(at, tree.find('\n', at) - at).find("(the root window)") == npos;
    }
    bool Above(const std::string& window) {
        return Property(window, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos;
    }
    // As a person clicking the icon of the minimised program; "" when it did not work.
    std::string MinimiseAndRestore(const std::string& window) {
        RunTool({"xdotool", "windowminimize", "--sync", window});
        std::string host;
        if (!Eventually([&] {
                host = WindowNamed("LEXARO", false);
                return !host.empty() && Property(host, "WM_STATE").find("Iconic") != npos;
            })) {
            ADD_FAILURE() << "the program did not become an icon: host " << host;
            return "";
        }
        RunTool({"xdotool", "windowactivate", host});
        if (!Eventually([&] { return Viewable(window) && !Viewable(host); })) {
            ADD_FAILURE() << "the dialog did not come back in place of its icon: dialog "
                          << Viewable(window) << ", host " << Viewable(host);
            return "";
        }
        return host;
    }
    // Keys go to the focus window: with no window manager, the test gives the focus itself.
    void Focus(const std::string& window) {
        RunTool({"xdotool", "windowfocus", "--sync", window});
        EXPECT_TRUE(Eventually([&] { return FocusWindow() == window; }))
            << "window " << window << " did not get the input focus; " << FocusWindow()
            << " has it";
    }
    // A click on an empty place of the middle column, as a person would give the focus.
    void Click(const std::string& window) {
        RunTool({"xdotool", "mousemove", "--window", window, "180", "150", "click", "1"});
    }
    std::pair<int, int> SavedPosition() {
        std::string s = Settings();
        auto value = [&](const std::string& key) {
            std::size_t at = s.find("\n" + key + "=");
            return at == std::string::npos ? -1 : std::atoi(s.c_str() + at + key.size() + 2);
        };
        return {value("x"), value("y")};
    }
};

TEST_P(ProgramUnderWindowManagers, AlwaysOnTopHoldsAcrossRestoresAndAWindowManagerRestart) {
    Write("config/LEXARO.INI", "[Lexaro]\nGainean=1\nx=120\ny=90\n");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(Eventually([&] { return Above(window); }))
        << "the saved setting did not put the dialog on top: " << Property(window, "_NET_WM_STATE");
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(MinimiseAndRestore(window).empty()) << "round " << round;
        EXPECT_TRUE(Eventually([&] { return Viewable(window) && Above(window); }))
            << "round " << round << ": " << Property(window, "_NET_WM_STATE");
    }
    server_->StopWindowManager();
    ASSERT_TRUE(server_->StartWindowManager(WindowManager()));
    EXPECT_TRUE(Eventually([&] { return Viewable(window) && Above(window); }))
        << Property(window, "_NET_WM_STATE");
    // A manager that has just started may not have given the focus yet: a click does.
    Focus(window);
    Click(window);
    Keys({"Escape"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_NE(Settings().find("Gainean=1"), std::string::npos) << Settings();
}

TEST_P(ProgramUnderWindowManagers, EveryWindowCarriesTheProgramsIdentity) {
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    std::ifstream entry(LEXARO_SOURCE_DIR "/install/lexaro.desktop");
    std::stringstream text;
    text << entry.rdbuf();
    ASSERT_NE(text.str().find("\nStartupWMClass=Lexaro\n"), std::string::npos);
    auto identity = [&](const std::string& w, const std::string& what) {
        EXPECT_NE(Property(w, "WM_CLASS").find("\"lexaro\", \"Lexaro\""), std::string::npos)
            << what << Property(w, "WM_CLASS");
        EXPECT_NE(Property(w, "_NET_WM_ICON").find("Icon (32 x 32)"), std::string::npos) << what;
        EXPECT_NE(Property(w, "WM_HINTS").find("bitmap id # to use for icon"), std::string::npos)
            << what << Property(w, "WM_HINTS");
    };
    identity(window, "the dialog");
    // The about box: a dialog, transient and modal for the dialog.
    Keys({"alt+l", "Up", "Return"});
    std::string about;
    ASSERT_TRUE(Eventually([&] { return !(about = WindowNamed("LEXARO", true)).empty(); }))
        << "the about box did not show";
    identity(about, "the about box");
    EXPECT_NE(Property(about, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"),
              std::string::npos);
    EXPECT_NE(Property(about, "_NET_WM_STATE").find("_NET_WM_STATE_SKIP_TASKBAR"),
              std::string::npos)
        << Property(about, "_NET_WM_STATE");
    Focus(about);
    Keys({"Return"});
    ASSERT_TRUE(Eventually([&] { return WindowNamed("LEXARO", true).empty(); }))
        << "Return did not close the about box";
    // The help window: transient for the dialog, so kept above it.
    Focus(window);
    Keys({"alt+l", "a"});
    std::string help;
    ASSERT_TRUE(Eventually([&] { return !(help = WindowNamed("Laguntza", true)).empty(); }))
        << "the help window did not show";
    identity(help, "the help window");
    std::ostringstream id;
    id << std::hex << std::stoul(window);
    EXPECT_NE(Property(help, "WM_TRANSIENT_FOR").find("0x" + id.str()), std::string::npos)
        << Property(help, "WM_TRANSIENT_FOR");
    Focus(window);
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

// The dialog has a fixed size: no manager offers to resize or maximise it, and a full-screen
// or maximised state given anyway (icewm offers full screen to any window) is taken back, the
// window where and as large as it was.
TEST_P(ProgramUnderWindowManagers, TheFixedSizeDialogIsNeitherResizedNorMaximised) {
    Write("config/LEXARO.INI", "[Lexaro]\nx=300\ny=200\n");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    auto size = [&] {
        std::string info = RunTool({"xwininfo", "-id", window}).out;
        return std::pair<int, int>{InfoValue(info, "Width:"), InfoValue(info, "Height:")};
    };
    const std::pair<int, int> own = size();
    const std::string sizes = std::to_string(own.first) + " by " + std::to_string(own.second);
    const std::string hints = Property(window, "WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: " + sizes), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: " + sizes), std::string::npos) << hints;
    // Flags, then functions: no resize (2), no maximise (16).
    unsigned flags = 0, functions = 0;
    ASSERT_EQ(std::sscanf(Property(window, "_MOTIF_WM_HINTS").c_str(),
                          "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = %x, %x", &flags, &functions),
              2);
    EXPECT_EQ(functions & (2u | 16u), 0u);
    const std::string actions = Property(window, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
    // The managers refuse a window that offers no maximise their maximised states, so a tile
    // (a state and a move at once) is only its move: the user's, kept and saved. Full screen
    // they give (openbox, icewm): the program takes all of it back, a move made meanwhile too.
    struct Asked {
        std::string state;
        std::string second;
        std::optional<std::pair<int, int>> moveTo;  // a move at once, as a tile makes
        bool moveKept;
    };
    const Asked asked[] = {
        {"_NET_WM_STATE_FULLSCREEN", "", std::nullopt, false},
        {"_NET_WM_STATE_FULLSCREEN", "", std::pair<int, int>{500, 100}, false},
        {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", std::nullopt, false},
        {"_NET_WM_STATE_MAXIMIZED_VERT", "", std::nullopt, false},
        {"_NET_WM_STATE_MAXIMIZED_VERT", "", std::pair<int, int>{640, 0}, true},
        {"_NET_WM_STATE_MAXIMIZED_HORZ", "", std::pair<int, int>{0, 400}, true},
    };
    std::pair<int, int> seen{300, 200};  // where the window is seen
    for (const Asked& ask : asked) {
        const std::string& state = ask.state;
        SCOPED_TRACE(state + (ask.moveTo ? " and a move" : ""));
        ASSERT_TRUE(lx::desktop::AskWindowState(std::stoul(window), state, ask.second, ask.moveTo));
        ASSERT_TRUE(desktop::WindowManagerHasTakenEarlierRequests(20000))
            << WindowManager() << " did not answer a request after " << state;
        if (ask.moveKept) {
            const std::pair<int, int> before = seen;
            seen = Placed(window);  // the manager has made the move: where it put the window
            EXPECT_NE(seen, before) << WindowManager() << " did not move the window";
        }
        EXPECT_TRUE(Eventually([&] {
            return size() == own && Placed(window) == seen &&
                   Property(window, "_NET_WM_STATE").find(state) == std::string::npos;
        })) << "the window did not come back to "
            << own.first << "x" << own.second << " at " << seen.first << "," << seen.second
            << " without " << state << ": it is " << size().first << "x" << size().second << " at "
            << PlacedText(window) << "; " << Property(window, "_NET_WM_STATE");
    }
    Keys({"Escape"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_EQ(SavedPosition(), seen) << Settings();
}

// A manager may move the frame and tell the client nothing (icewm's Tile keeps the size and
// sends no configure notice): moving the client's parent does the same. Closing saves where
// the window is seen, and the next start opens there.
TEST_P(ProgramUnderWindowManagers, AMoveTheManagerDoesNotTellIsSaved) {
    Write("config/LEXARO.INI", "[Lexaro]\nx=300\ny=200\n");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    std::string tree = RunTool({"xwininfo", "-id", window, "-tree"}).out;
    const std::string label = "Parent window id: ";
    std::size_t at = tree.find(label);
    ASSERT_NE(at, std::string::npos) << tree;
    std::string parent =
        tree.substr(at + label.size(), tree.find(' ', at + label.size()) - at - label.size());
    // A move the manager tells of first, as a user's drag: the manager's placement is over.
    RunTool({"xdotool", "windowmove", "--sync", window, "200", "100"});
    ASSERT_TRUE(Eventually([&] {
        return Placed(window) == std::pair<int, int>{200, 100};
    })) << "the manager did not move the window to 200,100: it is at "
        << PlacedText(window);
    RunTool({"xdotool", "windowmove", parent, "120", "40"});
    ASSERT_TRUE(Eventually([&] {
        return Placed(window) != std::pair<int, int>{200, 100};
    })) << "moving the frame did not move the window";
    const std::pair<int, int> seen = Placed(window);
    Keys({"Escape"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_EQ(SavedPosition(), seen) << Settings();
    window = Start();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(Eventually([&] { return Placed(window) == seen; })) << PlacedText(window);
}

// The session ends under the program: the window manager first, then the server.
TEST_P(ProgramUnderWindowManagers, ALostDisplayEndsTheProgramWithoutSaving) {
    const std::string before = "[Lexaro]\nGainean=0\nx=300\ny=200\n";
    Write("config/LEXARO.INI", before);
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    server_->StopWindowManager();
    // What the program does with its window let go.
    ASSERT_TRUE(Eventually([&] { return !Framed(window); })) << "the manager did not let it go";
    server_->Stop();
    int status = 0;
    ASSERT_TRUE(Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }))
        << "the program did not end with its display";
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(Settings(), before);
    EXPECT_NE(ProgramErrors().find("display went away"), std::string::npos) << ProgramErrors();
}

// With no window manager left, the pair is still one window: the dialog, where it was.
TEST_P(ProgramUnderWindowManagers, AWindowManagerThatExitsLeavesOneWindow) {
    struct Case {
        const char* what;
        bool minimiseFirst;
        bool minimisedWhenItExits;
    };
    const Case cases[] = {
        {"just started", false, false},
        {"after a minimise and restore", true, false},
        {"while minimised", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases && !server_->StartWindowManager(WindowManager())) {
            GTEST_SKIP() << WindowManager() << " does not start again";
        }
        Write("config/LEXARO.INI", "[Lexaro]\nx=300\ny=200\n");
        std::string window = Start();
        ASSERT_FALSE(window.empty());
        std::string host;
        if (c.minimiseFirst) {
            host = MinimiseAndRestore(window);
        }
        if (c.minimisedWhenItExits) {
            RunTool({"xdotool", "windowminimize", "--sync", window});
        }
        server_->StopWindowManager();
        EXPECT_TRUE(Eventually([&] {
            return Viewable(window) && (host.empty() || !Viewable(host)) &&
                   Placed(window) == std::pair<int, int>{300, 200};
        })) << "dialog "
            << Viewable(window) << " at " << Placed(window).first << "," << Placed(window).second
            << ", host " << (host.empty() ? "none" : host) << " "
            << (!host.empty() && Viewable(host)) << RunTool({"xwininfo", "-root", "-tree"}).out;
        Focus(window);
        Click(window);
        Keys({"Escape"});
        ASSERT_EQ(Ended(), 0);
        EXPECT_EQ(SavedPosition(), (std::pair<int, int>{300, 200}));
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, ProgramUnderWindowManagers,
                         ::testing::Values("openbox", "icewm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// ---------------------------------------------------------------------------------------------
// Where the window is and what is above it, under every manager the tests know: those that
// report their frame (_NET_FRAME_EXTENTS) and i3, which does not and ignores gravity when it
// maps a window; metacity and mutter, which move a window they let go; xfwm4, whose frame is
// larger than the room kept for one.
// ---------------------------------------------------------------------------------------------
class ProgramPlacedByWindowManagers : public ProgramUnderWindowManagers {
  protected:
    // The frame's rectangle on the screen (left, top, right, bottom): the client's widened by
    // _NET_FRAME_EXTENTS, else the manager's frame window, the client's ancestor at the root.
    std::array<int, 4> FrameOf(const std::string& window) {
        std::string info = RunTool({"xwininfo", "-id", window}).out;
        const int x = InfoValue(info, "Absolute upper-left X:");
        const int y = InfoValue(info, "Absolute upper-left Y:");
        const int w = InfoValue(info, "Width:"), h = InfoValue(info, "Height:");
        int left = 0, right = 0, top = 0, bottom = 0;
        if (std::sscanf(Property(window, "_NET_FRAME_EXTENTS").c_str(),
                        "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top,
                        &bottom) == 4) {
            return {x - left, y - top, x + w + right, y + h + bottom};
        }
        info = RunTool({"xwininfo", "-frame", "-id", window}).out;
        const int fx = InfoValue(info, "Absolute upper-left X:");
        const int fy = InfoValue(info, "Absolute upper-left Y:");
        return {fx, fy, fx + InfoValue(info, "Width:"), fy + InfoValue(info, "Height:")};
    }
};

// The saved place is where the window opens again, start after start; one off the screen is
// brought fully onto it, frame and all, and then kept.
TEST_P(ProgramPlacedByWindowManagers, PositionsAreKeptOnTheScreenAndDoNotCreep) {
    struct Case {
        const char* saved;
        bool kept;  // opens exactly there
    };
    const Case cases[] = {
        {"x=300\ny=200\n", true},
        {"x=5000\ny=200\n", false},  // a monitor unplugged
        {"x=-2000\ny=-900\n", false},
        {"x=900\ny=700\n", false},  // a sliver on the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        Write("config/LEXARO.INI", std::string("[Lexaro]\n") + c.saved);
        std::pair<int, int> opened;
        for (int start = 0; start < 3; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            std::string window = Start();
            ASSERT_FALSE(window.empty());
            if (c.kept) {
                // the program's correction of the manager's place may follow the focus
                EXPECT_TRUE(Eventually([&] {
                    return Placed(window) == std::pair<int, int>{300, 200};
                })) << "the window did not open at its saved place: "
                    << PlacedText(window);
            }
            std::array<int, 4> frame{};
            EXPECT_TRUE(Eventually([&] {
                frame = FrameOf(window);
                return frame[0] >= 0 && frame[1] >= 0 && frame[2] <= 1024 && frame[3] <= 768;
            })) << "the frame is not all on the screen: "
                << frame[0] << "," << frame[1] << " to " << frame[2] << "," << frame[3];
            const std::pair<int, int> at = Placed(window);
            Keys({"Escape"});
            ASSERT_EQ(Ended(), 0);
            // A start without a move saves where it opened, and opens there again.
            EXPECT_EQ(SavedPosition(), at);
            if (start == 0) {
                opened = at;
            }
            EXPECT_EQ(at, opened);
        }
    }
}

// A manager restarted (a desktop's settings changed, an update) leaves the window where it was:
// while none frames it, and once the next one has taken it; that place is saved.
TEST_P(ProgramPlacedByWindowManagers, AManagerRestartLeavesTheWindowInPlace) {
    Write("config/LEXARO.INI", "[Lexaro]\nx=300\ny=200\n");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    // Under i3 the program corrects the place the manager gave it once the manager answers,
    // which on a loaded machine can follow the focus.
    ASSERT_TRUE(Eventually([&] {
        return Placed(window) == std::pair<int, int>{300, 200};
    })) << "the window did not reach its saved place under "
        << WindowManager() << ": " << PlacedText(window);
    server_->StopWindowManager();
    EXPECT_TRUE(Eventually([&] {
        return !Framed(window) && Placed(window) == std::pair<int, int>{300, 200};
    })) << "let go by "
        << WindowManager() << ", the window is at " << PlacedText(window);
    ASSERT_TRUE(server_->StartWindowManager(WindowManager()));
    EXPECT_TRUE(Eventually([&] {
        return Framed(window) && Placed(window) == std::pair<int, int>{300, 200};
    })) << "framed again: "
        << Framed(window) << ", at " << PlacedText(window);
    ASSERT_TRUE(FocusOn(window));
    Keys({"Escape"});
    ASSERT_EQ(Ended(), 0);
    EXPECT_EQ(SavedPosition(), (std::pair<int, int>{300, 200})) << Settings();
}

// With "Beti gainean" on, the help window opens above the dialog, not under it (a manager
// keeps an always-on-top window in a layer above the others), and its own access keys work
// under the program's loop.
TEST_P(ProgramPlacedByWindowManagers, TheHelpWindowOpensAboveTheAlwaysOnTopDialogAndTakesItsKeys) {
    Write("config/LEXARO.INI", "[Lexaro]\nGainean=1\nx=200\ny=150\n");
    std::string window = Start();
    ASSERT_FALSE(window.empty());
    Keys({"F1"});
    std::string help;
    ASSERT_TRUE(Eventually([&] { return !(help = WindowNamed("Laguntza", true)).empty(); }))
        << "F1 did not show the help window";
    auto stacking = [&] {
        std::string list = RunTool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).out;
        std::ostringstream d, h;
        d << "0x" << std::hex << std::stoul(window);
        h << "0x" << std::hex << std::stoul(help);
        return std::make_pair(list.find(d.str()), list.find(h.str()));
    };
    EXPECT_TRUE(Eventually([&] {
        auto [dialogAt, helpAt] = stacking();
        return dialogAt != std::string::npos && helpAt != std::string::npos && helpAt > dialogAt;
    })) << "bottom to top: "
        << RunTool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).out;
    ASSERT_TRUE(FocusOn(help));
    Keys({"alt+t"});  // "I&txi"
    EXPECT_TRUE(Eventually([&] { return WindowNamed("Laguntza", true).empty(); }))
        << "Alt+T did not close the help window";
    ASSERT_TRUE(FocusOn(window));
    Keys({"Escape"});
    EXPECT_EQ(Ended(), 0);
}

INSTANTIATE_TEST_SUITE_P(Managers, ProgramPlacedByWindowManagers,
                         ::testing::Values("openbox", "icewm", "fluxbox", "i3", "metacity",
                                           "mutter", "xfwm4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace lx::desktoptest
