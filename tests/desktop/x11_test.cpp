// The desktop on a private X server: the clipboard read at start, the keeper that keeps our
// text after we exit, and the start without any display.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop/clipboard_x11.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/selection_probe.h"
#include "tests/desktop/xvfb.h"

namespace lx::desktoptest {
namespace {

const std::string kKeeper = LEXARO_PROGRAM_DIR "/LEXARO.EXE";

std::string ClipboardAs(const std::string& target) {
    return RunTool({"xclip", "-o", "-selection", "clipboard", "-t", target}).out;
}

// Keepers of ours serving this test's display (other tests run their own servers at once).
std::vector<std::string> KeeperPids(const std::string& display) {
    std::vector<std::string> pids;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return pids;
    }
    while (dirent* entry = readdir(proc)) {
        std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream cmdline("/proc/" + pid + "/cmdline", std::ios::binary);
        std::stringstream arguments;
        arguments << cmdline.rdbuf();
        if (arguments.str().find(std::string(desktop::kKeeperArgument) + '\0') ==
            std::string::npos) {
            continue;
        }
        std::ifstream environ("/proc/" + pid + "/environ", std::ios::binary);
        std::stringstream text;
        text << environ.rdbuf();
        std::string wanted = std::string("DISPLAY=") + display + '\0';
        if (text.str().find(wanted) != std::string::npos) {
            pids.push_back(pid);
        }
    }
    closedir(proc);
    return pids;
}

int KeepersOnDisplay(const std::string& display) {
    return static_cast<int>(KeeperPids(display).size());
}

// What a process holds open: "/dev/null", "socket:[...]", paths...
std::vector<std::string> OpenFiles(const std::string& pid) {
    std::vector<std::string> files;
    DIR* fds = opendir(("/proc/" + pid + "/fd").c_str());
    if (!fds) {
        return files;
    }
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        char target[4096];
        ssize_t n =
            readlink(("/proc/" + pid + "/fd/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n > 0) {
            files.emplace_back(target, static_cast<std::size_t>(n));
        }
    }
    closedir(fds);
    return files;
}

// The session id: field 6 of /proc/<pid>/stat, after the parenthesised command name.
long SessionOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string state;
    long parent = 0, group = 0, session = 0;
    rest >> state >> parent >> group >> session;
    return session;
}

// xclip takes the selection from its background copy: wait until it serves the text.
void SetClipboard(const std::string& bytes, const std::string& target) {
    RunTool({"xclip", "-i", "-selection", "clipboard", "-t", target}, bytes, {}, false);
    ASSERT_TRUE(Eventually([&] { return ClipboardAs(target) == bytes; }))
        << "xclip did not come to serve " << bytes << " as " << target;
}

class X11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server_.Running()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        if (!OnPath("xclip")) {
            GTEST_SKIP() << "xclip is not installed";
        }
    }
    Xvfb server_;
};

TEST_F(X11Test, KeeperServesEveryTextTarget) {
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "etxe \xc3\xb1 \xe2\x82\xac", 5000));
    struct Case {
        std::string target;
        std::string expected;
    };
    const Case cases[] = {
        {"UTF8_STRING", "etxe \xc3\xb1 \xe2\x82\xac"},
        {"TEXT", "etxe \xc3\xb1 \xe2\x82\xac"},
        // Latin-1 has the n with tilde but no euro sign.
        {"STRING", "etxe \xf1 ?"},
        {"TARGETS", "TIMESTAMP\nTARGETS\nMULTIPLE\nUTF8_STRING\nSTRING\nTEXT\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardAs(c.target), c.expected) << c.target;
    }
}

TEST_F(X11Test, KeeperRunsDetachedAndHoldsNothingOfOurs) {
    // A descriptor of ours that a careless spawn would pass on.
    std::FILE* ours = std::tmpfile();
    ASSERT_NE(ours, nullptr);
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "bakarrik", 5000));
    std::vector<std::string> pids = KeeperPids(server_.Display());
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_NE(SessionOf(pids[0]), static_cast<long>(getsid(0)));
    for (const std::string& file : OpenFiles(pids[0])) {
        EXPECT_TRUE(file == "/dev/null" || file.rfind("socket:", 0) == 0) << file;
    }
    std::fclose(ours);
}

TEST_F(X11Test, KeeperServesSeveralTargetsAtOnce) {
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "kaf\xc3\xa9", 5000));
    std::vector<std::optional<std::string>> values;
    ASSERT_TRUE(
        desktop::ConvertMultiple({"UTF8_STRING", "STRING", "image/png", "TEXT"}, values, 5000));
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], std::optional<std::string>("kaf\xc3\xa9"));
    EXPECT_EQ(values[1], std::optional<std::string>("kaf\xe9"));
    EXPECT_EQ(values[2], std::nullopt) << "a target we do not have is refused";
    EXPECT_EQ(values[3], std::optional<std::string>("kaf\xc3\xa9"));
}

TEST_F(X11Test, KeeperHandsItsTextToARunningClipboardManager) {
    desktop::ClipboardManagerStandIn manager;
    ASSERT_TRUE(manager.Open());
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "gordeta", 5000));
    std::vector<std::string> targets;
    std::string saved;
    ASSERT_TRUE(manager.WaitForSave(5000, targets, saved));
    EXPECT_EQ(saved, "gordeta");
    EXPECT_EQ(targets, (std::vector<std::string>{"TIMESTAMP", "TARGETS", "MULTIPLE", "UTF8_STRING",
                                                 "STRING", "TEXT"}));
}

// Managers that save target after target and lose the first they saved must still give
// UTF-8 back: what they lose is the time stamp, which every owner offers first.
TEST_F(X11Test, AManagerSavingTargetInTurnKeepsTheUtf8Text) {
    desktop::ClipboardManagerStandIn manager;
    ASSERT_TRUE(manager.Open());
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "kaf\xc3\xa9", 5000));
    std::vector<desktop::ClipboardManagerStandIn::SavedTarget> kept;
    ASSERT_TRUE(manager.SaveInTurn(5000, kept));
    struct Case {
        std::string target, type, bytes;
    };
    const Case expected[] = {
        {"UTF8_STRING", "UTF8_STRING", "kaf\xc3\xa9"},
        {"STRING", "STRING", "kaf\xe9"},
        {"TEXT", "UTF8_STRING", "kaf\xc3\xa9"},
    };
    ASSERT_EQ(kept.size(), std::size(expected));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].target, expected[i].target) << i;
        EXPECT_EQ(kept[i].type, expected[i].type) << kept[i].target;
        EXPECT_EQ(kept[i].bytes, expected[i].bytes) << kept[i].target;
    }
}

// TIMESTAMP, which every owner must serve: the server time it took the clipboard at.
TEST_F(X11Test, KeeperServesTheTimeItTookTheClipboard) {
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "noiz", 5000));
    std::vector<std::optional<std::string>> values;
    ASSERT_TRUE(desktop::ConvertMultiple({"TIMESTAMP"}, values, 5000));
    ASSERT_EQ(values.size(), 1u);
    ASSERT_TRUE(values[0].has_value());
    ASSERT_EQ(values[0]->size(), sizeof(long));
    long stamp = 0;
    std::memcpy(&stamp, values[0]->data(), sizeof stamp);
    EXPECT_GT(stamp, 0);
}

// The hand-over names what to save, UTF-8 first, so that the manager keeps the UTF-8 text as
// UTF8_STRING (not the Latin-1 of STRING).
TEST_F(X11Test, KeeperNamesTheTextTargetsToSaveUtf8First) {
    desktop::ClipboardManagerStandIn manager;
    ASSERT_TRUE(manager.Open());
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "kaf\xc3\xa9", 5000));
    std::vector<std::string> targets;
    std::string saved;
    ASSERT_TRUE(manager.WaitForSave(5000, targets, saved));
    EXPECT_EQ(saved, "kaf\xc3\xa9");
    EXPECT_EQ(manager.NamedForSaving(),
              (std::vector<std::string>{"UTF8_STRING", "STRING", "TEXT"}));
}

TEST_F(X11Test, KeeperEndsWhenAnotherProgramTakesTheClipboard) {
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "lehena", 5000));
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "bigarrena", 5000));
    EXPECT_EQ(ClipboardAs("UTF8_STRING"), "bigarrena");
    EXPECT_TRUE(Eventually([&] { return KeepersOnDisplay(server_.Display()) == 1; }))
        << "the first keeper gave way to the second";
    SetClipboard("besterena", "UTF8_STRING");
    EXPECT_TRUE(Eventually([&] { return KeepersOnDisplay(server_.Display()) == 0; }))
        << "the keeper did not end when another program took the clipboard";
    EXPECT_EQ(ClipboardAs("UTF8_STRING"), "besterena");
}

TEST_F(X11Test, KeeperEndsWhenTheDisplayGoesAway) {
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "azkena", 5000));
    ASSERT_EQ(KeepersOnDisplay(server_.Display()), 1);
    server_.Stop();
    EXPECT_TRUE(Eventually([&] { return KeepersOnDisplay(server_.Display()) == 0; }))
        << "the keeper did not end with its display";
}

TEST_F(X11Test, AKeeperThatCannotStartIsReportedAsAFailure) {
    EXPECT_FALSE(desktop::HandTextToKeeper("/nonexistent/LEXARO.EXE", "x", 2000));
    EXPECT_FALSE(desktop::HandTextToKeeper("/bin/true", "x", 2000));
}

// Without a keeper the program owns the clipboard itself: pastes work while it serves, and it
// stops as soon as another program takes the clipboard, long before its time is up.
TEST_F(X11Test, WithoutAKeeperTheProgramServesItsTextUntilAnotherProgramTakesIt) {
    std::string error;
    auto backend = desktop::OpenDesktopBackend({"/nonexistent/LEXARO.EXE", 96}, &error);
    ASSERT_NE(backend, nullptr) << error;
    ::testing::internal::CaptureStderr();
    bool written = backend->WriteClipboardText("house \x80");
    std::string said = ::testing::internal::GetCapturedStderr();
    backend->Close();
    ASSERT_TRUE(written);
    EXPECT_NE(said.find("keeper did not start"), std::string::npos) << said;
    EXPECT_EQ(KeepersOnDisplay(server_.Display()), 0);

    std::atomic<bool> served{false};
    std::thread program([&] {
        desktop::ServeOwnClipboard(30000);
        served = true;
    });
    EXPECT_EQ(ClipboardAs("UTF8_STRING"), "house \xe2\x82\xac");
    EXPECT_EQ(ClipboardAs("STRING"), "house ?");
    SetClipboard("besterena", "UTF8_STRING");
    EXPECT_TRUE(Eventually([&] { return served.load(); })) << "still serving after losing it";
    program.join();
}

TEST_F(X11Test, TheProgramsOwnServingEndsWhenItsTimeIsUp) {
    ASSERT_TRUE(desktop::OwnClipboardText("laburra"));
    std::thread program([] { desktop::ServeOwnClipboard(300); });
    EXPECT_EQ(ClipboardAs("UTF8_STRING"), "laburra");
    program.join();
    EXPECT_EQ(RunTool({"xclip", "-o", "-selection", "clipboard"}).exitCode, 1)
        << "nobody owns the clipboard once the program has gone";
}

// Neither a keeper nor a display of our own: the failure is reported, never a silent success.
TEST_F(X11Test, AClipboardNobodyCanTakeIsReportedAsAFailure) {
    std::string display = server_.Display();
    setenv("DISPLAY", ":65000", 1);
    ::testing::internal::CaptureStderr();
    bool put = desktop::PutTextOnClipboard("/nonexistent/LEXARO.EXE", "x", 500);
    std::string said = ::testing::internal::GetCapturedStderr();
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_FALSE(put);
    EXPECT_NE(said.find("could not be put on the clipboard"), std::string::npos) << said;
}

TEST_F(X11Test, BackendReadsTheClipboardAsWindows1252) {
    std::string error;
    auto backend = desktop::OpenDesktopBackend({kKeeper, 96}, &error);
    ASSERT_NE(backend, nullptr) << error;
    struct Case {
        const char* what;
        std::string bytes;
        std::string target;
        std::string expected;
    };
    const Case cases[] = {
        {"UTF-8 with a character Windows-1252 lacks", "kaf\xc3\xa9 \xe2\x82\xac \xe2\x98\x83",
         "UTF8_STRING", "kaf\xe9 \x80 ?"},
        {"an old program's STRING (Latin-1)", "caf\xe9", "STRING", "caf\xe9"},
        {"malformed UTF-8",
         "a\xff"
         "b",
         "UTF8_STRING", "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetClipboard(c.bytes, c.target);
        std::string text;
        ASSERT_TRUE(backend->ReadClipboardText(text));
        EXPECT_EQ(text, c.expected);
    }
    backend->Close();
}

// A text too large for one transfer arrives in pieces; its beginning is what the program needs.
TEST_F(X11Test, ALargeClipboardTextArrivesFromItsFirstPiece) {
    std::string large = "hasiera ";
    while (large.size() < 1024 * 1024) {
        large += "etxe etxea etxeak ";
    }
    RunTool({"xclip", "-i", "-selection", "clipboard"}, large, {}, false);
    ASSERT_TRUE(Eventually([] {
        return RunTool({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}).exitCode == 0;
    })) << "xclip did not come to serve the large text";
    std::string utf8;
    ASSERT_TRUE(desktop::ReadClipboardUtf8(utf8, 2000));
    ASSERT_GE(utf8.size(), 80u);
    EXPECT_EQ(utf8.substr(0, 80), large.substr(0, 80));
}

// The layer asks for the clipboard twice at start; a hung owner is waited for only once.
TEST_F(X11Test, BackendWaitsForAHungOwnerOnlyOnce) {
    desktop::SilentClipboardOwner owner;
    ASSERT_TRUE(owner.Open());
    std::string error;
    auto backend = desktop::OpenDesktopBackend({kKeeper, 96}, &error);
    ASSERT_NE(backend, nullptr) << error;
    std::string text = "unchanged";
    EXPECT_FALSE(backend->ReadClipboardText(text));
    EXPECT_FALSE(backend->ReadClipboardText(text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(owner.RequestsSeen(), 1) << "asked once for UTF8_STRING, not again";
    backend->Close();
}

TEST_F(X11Test, BackendWritesThroughTheKeeperSoTheTextOutlivesIt) {
    {
        std::string error;
        auto backend = desktop::OpenDesktopBackend({kKeeper, 96}, &error);
        ASSERT_NE(backend, nullptr) << error;
        ASSERT_TRUE(backend->WriteClipboardText("house \x80 kaf\xe9"));
        backend->Close();
    }
    EXPECT_EQ(ClipboardAs("UTF8_STRING"), "house \xe2\x82\xac kaf\xc3\xa9");
}

TEST_F(X11Test, NoClipboardOwnerMeansNoText) {
    std::string utf8 = "unchanged";
    EXPECT_FALSE(desktop::ReadClipboardUtf8(utf8, 250));
    EXPECT_EQ(utf8, "unchanged");
}

// The read begun at start is finished when the dialog wants the text: what is on the clipboard
// then, even when the owner answered for other text meanwhile or the clipboard was let go.
TEST_F(X11Test, AReadBegunEarlyGivesTheClipboardAsItIsWhenFinished) {
    struct Case {
        const char* what;
        const char* before;    // on the clipboard when the read begins; null: nobody owns it
        const char* after;     // copied between the owner's answer and the finish; null: none
        const char* expected;  // null: no text
    };
    const Case cases[] = {
        {"nothing changed", "etxe", nullptr, "etxe"},
        {"copied after the answer", "etxe", "mendi", "mendi"},
        {"copied onto an empty clipboard", nullptr, "herri", "herri"},
        {"nobody owns it", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Takes the clipboard from the last case's owner, then goes: nobody owns it.
            desktop::SilentClipboardOwner passing;
            ASSERT_TRUE(passing.Open());
        }
        if (c.before) {
            SetClipboard(c.before, "UTF8_STRING");
        }
        desktop::ClipboardRead read;
        // A server still clearing up after the last client may refuse one for a moment.
        ASSERT_TRUE(Eventually([&] { return read.Begin(); }, 80)) << "the server refused the read";
        // The owner answers requests in turn: once it has answered one made after the read's,
        // it has answered the read's too.
        ASSERT_EQ(ClipboardAs("UTF8_STRING"), c.before ? c.before : "")
            << "the owner did not answer";
        if (c.after) {
            SetClipboard(c.after, "UTF8_STRING");
        }
        std::string utf8 = "unchanged";
        // A bound for a loaded machine: the read returns as soon as the answer is there.
        EXPECT_EQ(read.Finish(utf8, 10000), c.expected != nullptr);
        EXPECT_EQ(utf8, c.expected ? c.expected : "unchanged");
        EXPECT_FALSE(read.Pending());
    }
}

// A hung owner must not hold the start: the read gives up and reports no text.
TEST_F(X11Test, AnOwnerThatNeverAnswersMeansNoText) {
    desktop::SilentClipboardOwner owner;
    ASSERT_TRUE(owner.Open());
    std::string utf8 = "unchanged";
    EXPECT_FALSE(desktop::ReadClipboardUtf8(utf8, 250));
    EXPECT_EQ(utf8, "unchanged");
}

// Outside any windowing system the program says so and ends with 1; standard error says why,
// so that a refused connection can be told from no display at all.
TEST(NoDisplay, ProgramPrintsTheMessageAndTheReasonAndExitsWithOne) {
    const std::string program = LEXARO_PROGRAM_DIR "/LEXARO.EXE";
    if (access(program.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "LEXARO.EXE is not built";
    }
    if (!OnPath("Xvfb") || !OnPath("xauth")) {
        GTEST_SKIP() << "Xvfb or xauth is not installed";
    }
    // A server that lets in only holders of its cookie.
    char pattern[] = "/tmp/lexaro-auth-XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string cookies = pattern;
    // The server takes every cookie of its file, whatever display the entry names.
    const std::string named = ":" + std::to_string(AllowedDisplayNumbers(nullptr).front());
    ASSERT_EQ(
        RunTool({"xauth", "-f", cookies, "add", named, ".", "0123456789abcdef0123456789abcdef"})
            .exitCode,
        0);
    Xvfb guarded("", 96, {"-auth", cookies});
    ASSERT_TRUE(guarded.Running());
    int free = 5000;
    while (access(("/tmp/.X11-unix/X" + std::to_string(free)).c_str(), F_OK) == 0) {
        ++free;
    }
    std::string unused = ":" + std::to_string(free);
    struct Case {
        std::vector<std::string> env;
        const char* reason;
    };
    const Case cases[] = {
        {{"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY="}, "DISPLAY is not set"},
        {{"DISPLAY=" + unused, "WAYLAND_DISPLAY="}, "no X server answers there"},
        {{"DISPLAY=" + guarded.Display(), "WAYLAND_DISPLAY=", "XAUTHORITY=/dev/null"},
         "refused the connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        RunResult r = RunTool({program}, "", c.env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "\tWindows-en erabili behar da programa hau.\n");
        // Xlib may say something first; ours is the last line.
        std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
        EXPECT_EQ(last.rfind("LEXARO: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    std::remove(cookies.c_str());
}

TEST(TestDisplays, TheSettingNamesANumberOrARange) {
    struct Case {
        const char* setting;
        std::vector<int> numbers;
        bool malformed;
    };
    const Case cases[] = {
        {"95", {95}, false},
        {"90-93", {90, 91, 92, 93}, false},
        {"7-7", {7}, false},
        // A typo allows nothing rather than any display.
        {"93-90", {}, true},
        {"x", {}, true},
        {"90-", {}, true},
        {"-5", {}, true},
        {"90-93z", {}, true},
    };
    for (const Case& c : cases) {
        bool malformed = false;
        EXPECT_EQ(AllowedDisplayNumbers(c.setting, &malformed), c.numbers)
            << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(malformed, c.malformed) << (c.setting ? c.setting : "(unset)");
    }
    // Unset: every number from 100 to 999 once, never a display a person may be using.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        std::vector<int> numbers = AllowedDisplayNumbers(unset);
        std::sort(numbers.begin(), numbers.end());
        ASSERT_EQ(numbers.size(), 900u);
        EXPECT_EQ(numbers.front(), 100);
        EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end(),
                                     [](int a, int b) { return b != a + 1; }),
                  numbers.end());
    }
}

TEST(TestDisplays, TheServerStartsOnAnAllowedNumber) {
    if (!OnPath("Xvfb")) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    // A range from a number no other test picks, so that the first free one is taken.
    const char* before = std::getenv("LEXARO_TEST_DISPLAYS");
    std::string saved = before ? before : "";
    setenv("LEXARO_TEST_DISPLAYS", "4711-4720", 1);
    {
        Xvfb first;
        Xvfb second;
        ASSERT_TRUE(first.Running() && second.Running());
        int a = std::stoi(first.Display().substr(1));
        int b = std::stoi(second.Display().substr(1));
        EXPECT_TRUE(a >= 4711 && a <= 4720) << first.Display();
        EXPECT_TRUE(b >= 4711 && b <= 4720 && b != a) << second.Display();
    }
    if (before) {
        setenv("LEXARO_TEST_DISPLAYS", saved.c_str(), 1);
    } else {
        unsetenv("LEXARO_TEST_DISPLAYS");
    }
}

}  // namespace
}  // namespace lx::desktoptest
