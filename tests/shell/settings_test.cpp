// The settings file under stress: saves killed at random points, two copies saving at once, and
// a settings file far too large. Each save runs the program's own SaveSettings in a child
// process, so that it can be killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/resource/instance.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What the user keeps in the file besides the program's settings: it must survive every save.
constexpr char kUserText[] = "; my notes\n[Other]\nkey=value\n\n";

// The four settings of one save, all made from one number, so that a file holding some of one
// save and some of another shows it.
void SetSettings(int n) {
    xPos = static_cast<short>(n);
    yPos = static_cast<short>(-n);
    bAlwaysOnTop = n % 2 != 0;
    std::snprintf(szLanguage, sizeof szLanguage, "Lang%d", n);
}

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = std::make_unique<lxtest::TempDir>("lexaro-settings");
        dir_ = scratch_->path();
        lx::SetWindowsDirectory(dir_);
        std::strcpy(szSection, "Lexaro");
        std::strcpy(szKeyX, "x");
        std::strcpy(szKeyY, "y");
        std::strcpy(szKeyOnTop, "Gainean");
        std::strcpy(szKeyLastLanguage, "Azken hizkuntza");
    }
    void TearDown() override {
        scratch_.reset();
        lx::ResetInstances();
    }

    std::string Path() const { return dir_ + "/LEXARO.INI"; }
    std::string Read() const { return lxtest::ReadFile(Path()); }
    std::vector<std::string> Entries() const { return lxtest::FolderEntries(dir_); }

    // The file as the save of n leaves it, after the user's text.
    static std::string Saved(int n) {
        return std::string(kUserText) + "[Lexaro]\nx=" + std::to_string(n) +
               "\ny=" + std::to_string(-n) + "\nGainean=" + (n % 2 != 0 ? "1" : "0") +
               "\nAzken hizkuntza=Lang" + std::to_string(n) + "\n";
    }

    // A child that saves the settings of first, first + step, ... count times, then ends.
    static pid_t SaveInChild(int first, int step, int count, int startFd = -1) {
        const pid_t pid = fork();
        if (pid == 0) {
            char go = 0;
            if (startFd >= 0 && read(startFd, &go, 1) != 1) {
                _exit(3);
            }
            for (int i = 0; i < count; ++i) {
                SetSettings(first + i * step);
                SaveSettings();
            }
            _exit(0);
        }
        return pid;
    }

    // Which save the file holds whole, or -1 when it is no save's.
    int WholeSave(int first, int step, int count) const {
        const std::string text = Read();
        for (int i = 0; i < count; ++i) {
            if (text == Saved(first + i * step)) {
                return first + i * step;
            }
        }
        return -1;
    }

    std::unique_ptr<lxtest::TempDir> scratch_;
    std::string dir_;
};

TEST_F(SettingsTest, ASaveKilledAnywhereLeavesOneSaveWholeAndNoTemporaryFile) {
    std::ofstream(Path(), std::ios::binary) << Saved(0);
    std::mt19937 random(12345);
    struct Kill {
        int signal;
        const char* what;
    };
    // SIGTERM waits until a save is done; SIGKILL cannot wait, and may strike between the new
    // file getting its name and its rename: that name is then the one thing left, and the next
    // save removes it.
    constexpr int kSaves = 250;
    int last = 0;  // the save the file holds
    for (const Kill& kill : {Kill{SIGTERM, "SIGTERM"}, Kill{SIGKILL, "SIGKILL"}}) {
        SCOPED_TRACE(kill.what);
        for (int round = 0; round < 60; ++round) {
            const int first = (round + 1) * kSaves;  // within a short, as positions are
            const pid_t child = SaveInChild(first, 1, kSaves);
            const timespec pause{0, static_cast<long>(random() % 3000) * 1000};
            nanosleep(&pause, nullptr);
            ::kill(child, kill.signal);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            const int whole = WholeSave(first, 1, kSaves);
            const bool before = Read() == Saved(last);
            ASSERT_TRUE(whole >= 0 || before) << "round " << round << ":\n" << Read();
            last = whole >= 0 ? whole : last;
            for (const std::string& name : Entries()) {
                const bool allowed =
                    name == "LEXARO.INI" || (kill.signal == SIGKILL && name == "LEXARO.INI.new");
                ASSERT_TRUE(allowed) << "round " << round << " left " << name;
            }
        }
    }
    const pid_t child = SaveInChild(7, 1, 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(Read(), Saved(7));
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
}

TEST_F(SettingsTest, ALeftoverOfAKilledSaveGoesAtTheNextSaveEvenOfUnchangedSettings) {
    // The usual exit saves what was read at start: nothing changes, the file is not replaced,
    // and what a save killed earlier left beside it must not stay for ever.
    std::ofstream(Path(), std::ios::binary) << Saved(4);
    std::ofstream(Path() + ".new", std::ios::binary) << "[Lexaro]\nx=";
    LoadSettings();
    SaveSettings();
    EXPECT_EQ(Read(), Saved(4));
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
}

TEST_F(SettingsTest, TwoCopiesSavingAtOnceLeaveOneCopysSettingsWhole) {
    std::ofstream(Path(), std::ios::binary) << Saved(0);
    for (int round = 0; round < 40; ++round) {
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        // Copy A saves even numbers, copy B odd ones, both let go at the same moment.
        const int base = round * 100;
        const pid_t a = SaveInChild(base + 2, 2, 5, start[0]);
        const pid_t b = SaveInChild(base + 1, 2, 5, start[0]);
        close(start[0]);
        ASSERT_EQ(write(start[1], "gg", 2), 2);
        close(start[1]);
        int status = 0;
        ASSERT_EQ(waitpid(a, &status, 0), a);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        ASSERT_EQ(waitpid(b, &status, 0), b);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const int last = Read() == Saved(base + 10) ? base + 10 : base + 9;
        ASSERT_EQ(Read(), Saved(last)) << "round " << round;
        ASSERT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"}) << "round " << round;
    }
}

TEST_F(SettingsTest, AnAbsurdlyLargeFileGivesTheDefaultsAndIsKept) {
    // 100 MB, sparse: the user's text at its start, then nothing.
    { std::ofstream(Path(), std::ios::binary) << Saved(5); }
    fs::resize_file(Path(), 100u << 20);
    SetSettings(9);
    LoadSettings();
    EXPECT_EQ(xPos, 100);
    EXPECT_EQ(yPos, 100);
    EXPECT_FALSE(bAlwaysOnTop);
    EXPECT_STREQ(szLanguage, "");
    SetSettings(9);
    SaveSettings();
    EXPECT_EQ(fs::file_size(Path()), 100u << 20);
    std::string start(Saved(5).size(), '\0');
    std::ifstream(Path(), std::ios::binary).read(start.data(), static_cast<long>(start.size()));
    EXPECT_EQ(start, Saved(5)) << "the user's file is kept";
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
}

TEST_F(SettingsTest, LoadReadsBackWhatSaveWrote) {
    std::ofstream(Path(), std::ios::binary) << kUserText;
    SetSettings(-3);
    SaveSettings();
    EXPECT_EQ(Read(), Saved(-3));
    SetSettings(0);
    LoadSettings();
    EXPECT_EQ(xPos, -3);
    EXPECT_EQ(yPos, 3);
    EXPECT_TRUE(bAlwaysOnTop);
    EXPECT_STREQ(szLanguage, "Lang-3");
}

}  // namespace
