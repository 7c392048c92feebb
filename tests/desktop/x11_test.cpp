// The desktop on a private X server: the clipboard read at start, the keeper that keeps our
// text after we exit, and the start without any display.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop/clipboard_x11.h"
#include "platform/desktop/desktop.h"
#include "tests/desktop/xvfb.h"

namespace lx::desktoptest {
namespace {

const std::string kKeeper = LEXARO_PROGRAM_DIR "/lexaro-clipkeeper";

std::string ClipboardAs(const std::string& target) {
    return RunTool({"xclip", "-o", "-selection", "clipboard", "-t", target}).out;
}

// Keepers of ours serving this test's display (other tests run their own servers at once).
int KeepersOnDisplay(const std::string& display) {
    int count = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    while (dirent* entry = readdir(proc)) {
        std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        char exe[4096];
        ssize_t n = readlink(("/proc/" + pid + "/exe").c_str(), exe, sizeof exe - 1);
        if (n <= 0 || std::string(exe, static_cast<std::size_t>(n)).find("lexaro-clipkeeper") ==
                          std::string::npos) {
            continue;
        }
        std::ifstream environ("/proc/" + pid + "/environ", std::ios::binary);
        std::stringstream text;
        text << environ.rdbuf();
        std::string wanted = std::string("DISPLAY=") + display + '\0';
        if (text.str().find(wanted) != std::string::npos)
            ++count;
    }
    closedir(proc);
    return count;
}

// Waits (bounded) for a condition that another process brings about.
template <typename F>
bool Eventually(F condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return condition();
}

// xclip takes the selection from its background copy: wait until it serves the text.
void SetClipboard(const std::string& bytes, const std::string& target) {
    RunTool({"xclip", "-i", "-selection", "clipboard", "-t", target}, bytes, {}, false);
    ASSERT_TRUE(Eventually([&] { return ClipboardAs(target) == bytes; })) << bytes;
}

class X11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server_.Running())
            GTEST_SKIP() << "Xvfb is not installed";
        if (!OnPath("xclip"))
            GTEST_SKIP() << "xclip is not installed";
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
        {"TARGETS", "TARGETS\nUTF8_STRING\nSTRING\nTEXT\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardAs(c.target), c.expected) << c.target;
}

TEST_F(X11Test, KeeperEndsWhenAnotherProgramTakesTheClipboard) {
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "lehena", 5000));
    ASSERT_TRUE(desktop::HandTextToKeeper(kKeeper, "bigarrena", 5000));
    EXPECT_EQ(ClipboardAs("UTF8_STRING"), "bigarrena");
    EXPECT_TRUE(Eventually([&] { return KeepersOnDisplay(server_.Display()) == 1; }))
        << "the first keeper gave way to the second";
    SetClipboard("besterena", "UTF8_STRING");
    EXPECT_TRUE(Eventually([&] { return KeepersOnDisplay(server_.Display()) == 0; }));
    EXPECT_EQ(ClipboardAs("UTF8_STRING"), "besterena");
}

TEST_F(X11Test, AKeeperThatCannotStartIsReportedAsAFailure) {
    EXPECT_FALSE(desktop::HandTextToKeeper("/nonexistent/lexaro-clipkeeper", "x", 2000));
    EXPECT_FALSE(desktop::HandTextToKeeper("/bin/true", "x", 2000));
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
        SetClipboard(c.bytes, c.target);
        std::string text;
        ASSERT_TRUE(backend->ReadClipboardText(text)) << c.what;
        EXPECT_EQ(text, c.expected) << c.what;
    }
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

// Outside any windowing system the program says so and ends with 1.
TEST(NoDisplay, ProgramPrintsTheMessageAndExitsWithOne) {
    const std::string program = LEXARO_PROGRAM_DIR "/LEXARO.EXE";
    if (access(program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "LEXARO.EXE is not built";
    RunResult r = RunTool({program}, "", {"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY="});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "\tWindows-en erabili behar da programa hau.\n");
}

}  // namespace
}  // namespace lx::desktoptest
