#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resource/instance.h"
#include "platform/winapi.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Spells out line ends, so that a failed comparison shows on one line whether a CR or LF is
// missing or extra.
std::string Visible(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    }
    return out;
}

// A Windows directory of its own in a temporary folder, and helpers for the files in it.
class ProfileTest : public ::testing::Test {
  protected:
    // The folder has to exist before its path is installed as the Windows directory.
    void SetUp() override {
        scratch_ = std::make_unique<lxtest::TempDir>("lexaro-profile");
        dir_ = scratch_->path();
        lx::SetWindowsDirectory(dir_);
    }
    void TearDown() override {
        // A test may have stopped while the folder was read-only, and its entries could not be
        // removed then.
        chmod(dir_.c_str(), 0700);
        fs::remove_all(dir_);
        // Drops the directory override, so the next test does not inherit a path that is gone.
        lx::ResetInstances();
    }

    // The name may contain a subfolder, as in "real/settings.ini"; it is simply joined to the
    // folder.
    std::string Path(const std::string& name = "LEXARO.INI") const { return dir_ + "/" + name; }
    void Write(const std::string& bytes, const std::string& name = "LEXARO.INI") const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the next call. It truncates and rewrites an existing file in place,
        // keeping its inode, unlike the profile calls under test.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name = "LEXARO.INI") const {
        return lxtest::ReadFile(Path(name));
    }
    std::vector<std::string> Entries() const { return lxtest::FolderEntries(dir_); }
    // Reads one string and checks that the returned count is its length without the NUL. This does
    // not suit lists of keys or sections, which have NULs inside. The size must not exceed the 128
    // bytes of the buffer.
    std::string Get(const char* app, const char* key, const char* def = "<none>",
                    int size = 80) const {
        char buffer[128];
        // Filled with something other than NUL, so a terminator found within the buffer is one the
        // call wrote.
        std::memset(buffer, 'X', sizeof buffer);
        const int n = GetPrivateProfileString(app, key, def, buffer, size, "LEXARO.INI");
        EXPECT_EQ(n, static_cast<int>(std::strlen(buffer)));
        return buffer;
    }

    // Owns the temporary folder; dir_ is a copy of its path.
    std::unique_ptr<lxtest::TempDir> scratch_;
    std::string dir_;
};

// ---- reading ------------------------------------------------------------------------------

TEST_F(ProfileTest, ReadsValuesIgnoringCaseAndLayout) {
    struct Case {
        const char* file;
        const char* app;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"[Lexaro]\nx=5\n", "Lexaro", "x", "5"},
        {"[Lexaro]\nx=5\n", "LEXARO", "X", "5"},
        {"[LEXARO]\nAzken hizkuntza=Ingelesa\n", "lexaro", "azken HIZKUNTZA", "Ingelesa"},
        {"[Lexaro]\r\nx=5\r\ny=6\r\n", "Lexaro", "y", "6"},  // CR before LF ignored
        {"  [ Lexaro ]  \n   x  =  5  \n", "Lexaro", "x", "5"},
        {"[Lexaro]\nx=5", "Lexaro", "x", "5"},  // no newline at the end
        {"[Lexaro]\nx=\n", "Lexaro", "x", ""},
        {"[Lexaro]\nk=a=b\n", "Lexaro", "k", "a=b"},
        {"[Lexaro]\nx=5\n", "Lexaro", "y", "<none>"},
        {"[Other]\nx=5\n", "Lexaro", "x", "<none>"},
        {"x=5\n[Lexaro]\n", "Lexaro", "x", "<none>"},   // before any section
        {"[Lexaro]\n;x=9\nx=5\n", "Lexaro", "x", "5"},  // comment is no key
        {"[Lexaro]\nx\nx=5\n", "Lexaro", "x", "5"},     // a line without '=' is no key
        {"[Lexaro]\nx=1\nx=2\n", "Lexaro", "x", "1"},   // the first of two
        {"[A]\nx=1\n[Lexaro]\nx=2\n[Lexaro]\nx=3\n", "Lexaro", "x", "2"},
        // Windows-1252 letters match their other case too
        {"[\xC9TXE]\n\xD1=1\n", "\xE9txe", "\xF1", "1"},
        // values are bytes as stored
        {"[Lexaro]\nk=\xE9\x80\x81\n", "Lexaro", "k", "\xE9\x80\x81"},
    };
    for (const Case& c : cases) {
        Write(c.file);
        EXPECT_EQ(Get(c.app, c.key), c.expected) << "file: " << Visible(c.file);
    }
}

TEST_F(ProfileTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(Get("Lexaro", "x", "100"), "100");
    // A null default counts as an empty string.
    EXPECT_EQ(Get("Lexaro", "x", nullptr), "");
    EXPECT_EQ(GetPrivateProfileInt("Lexaro", "x", 100, "LEXARO.INI"), 100u);
}

TEST_F(ProfileTest, CopiesAtMostSizeMinusOneBytes) {
    Write("[Lexaro]\nk=Ingelesa\n");
    // Size 4 leaves room for three letters and the NUL, giving "Ing". "Ingelesa" has eight
    // letters, so 9 is the smallest size that holds it whole. A default is cut the same way.
    EXPECT_EQ(Get("Lexaro", "k", "", 4), "Ing");
    EXPECT_EQ(Get("Lexaro", "k", "", 9), "Ingelesa");
    EXPECT_EQ(Get("Lexaro", "missing", "Frantsesa", 4), "Fra");
    char one[1] = {'X'};
    // With room for the NUL alone, the call stores just that and returns 0.
    EXPECT_EQ(GetPrivateProfileString("Lexaro", "k", "", one, 1, "LEXARO.INI"), 0);
    EXPECT_EQ(one[0], '\0');
}

TEST_F(ProfileTest, ListsKeysAndSections) {
    Write("[A]\nx=1\n; note\ny=2\n[B]\nz=3\n");
    char buffer[32];
    // A null key asks for the names of the keys, each followed by a NUL, with one more NUL at the
    // end. For x and y the count is 4, without the final NUL, hence n + 1 bytes in the comparison.
    // The explicit length of 5 is needed because a plain literal would stop at the first NUL.
    int n = GetPrivateProfileString("a", nullptr, "", buffer, sizeof buffer, "LEXARO.INI");
    EXPECT_EQ(std::string(buffer, n + 1), std::string("x\0y\0\0", 5));
    EXPECT_EQ(buffer[n], '\0');
    // A null section asks for the section names in the same form.
    n = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "LEXARO.INI");
    EXPECT_EQ(std::string(buffer, n + 1), std::string("A\0B\0\0", 5));
    // Cut short, the list still ends with two NULs.
    n = GetPrivateProfileString("A", nullptr, "", buffer, 3, "LEXARO.INI");
    // Two of the three bytes go to the closing NULs, so only "x" fits and the count is 1.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(std::string(buffer, 3), std::string("x\0\0", 3));
}

TEST_F(ProfileTest, ReadsIntegersLikeAtoi) {
    struct Case {
        const char* value;
        int expected;
    };
    // The key is present in each case, so a value with no leading number gives 0 and not the
    // default 100. Digits are read up to the first other character, "1e3" giving 1, and numbers
    // outside the int range stop at its ends.
    const Case cases[] = {
        {"5", 5},
        {"-20", -20},
        {"+7", 7},
        {"0", 0},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {" 42 ", 42},
        {"2", 2},
        {"1e3", 1},
        {"-0", 0},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        Write(std::string("[Lexaro]\nx=") + c.value + "\n");
        // The call returns an unsigned value: -20 arrives as 4294967276, and the cast below turns
        // it back.
        const UINT got = GetPrivateProfileInt("Lexaro", "x", 100, "LEXARO.INI");
        EXPECT_EQ(static_cast<int>(got), c.expected) << "value \"" << c.value << "\"";
    }
}

TEST_F(ProfileTest, NegativeNumbersRoundTrip) {
    // Includes both ends of the signed 16-bit range.
    for (int value : {-20, -1, -32768, 0, 5, 32767}) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        ASSERT_TRUE(WritePrivateProfileString("Lexaro", "x", text, "LEXARO.INI"));
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("Lexaro", "x", 100, "LEXARO.INI")), value);
    }
}

// ---- writing ------------------------------------------------------------------------------

TEST_F(ProfileTest, WritesChangeOnlyTheirLine) {
    // A null value deletes the key, and a null key deletes the whole section.
    struct Case {
        const char* before;  // nullptr: no file
        const char* app;
        const char* key;
        const char* value;
        const char* after;
    };
    // In the first case only "100" changes in "x = 100\r"; the blanks around '=' and the CR stay.
    // A last line without a newline gets one before a key is added, so "[A]\nk=v" becomes
    // "[A]\nk=v\nj=w\n". Deleting a section also takes the comments inside it, while a comment
    // above its header stays.
    const Case cases[] = {
        // a value replaced: spacing, CRs, comments, blank lines and other sections kept
        {"; settings\n[Lexaro]\r\nx = 100\r\ny=1\n\n[Other]\nx=3", "Lexaro", "x", "-20",
         "; settings\n[Lexaro]\r\nx = -20\r\ny=1\n\n[Other]\nx=3"},
        // matched ignoring case, written under the file's own spelling
        {"[LEXARO]\nX=1\n", "lexaro", "x", "2", "[LEXARO]\nX=2\n"},
        // a new key goes after the section's last line, before the blank line
        {"[Lexaro]\nx=1\n\n[B]\nk=v\n", "Lexaro", "y", "2", "[Lexaro]\nx=1\ny=2\n\n[B]\nk=v\n"},
        {"[Lexaro]\n\n[B]\n", "Lexaro", "y", "2", "[Lexaro]\ny=2\n\n[B]\n"},
        {"[A]\nk=v", "A", "j", "w", "[A]\nk=v\nj=w\n"},
        // a new section goes at the end, after a blank line
        {"[A]\nk=v\n", "Lexaro", "x", "1", "[A]\nk=v\n\n[Lexaro]\nx=1\n"},
        {"[A]\nk=v\n\n", "Lexaro", "x", "1", "[A]\nk=v\n\n[Lexaro]\nx=1\n"},
        {nullptr, "Lexaro", "x", "1", "[Lexaro]\nx=1\n"},
        {"", "Lexaro", "x", "1", "[Lexaro]\nx=1\n"},
        // the first of two keys or sections is the one written
        {"[A]\nk=1\nk=2\n[A]\nk=3\n", "A", "k", "9", "[A]\nk=9\nk=2\n[A]\nk=3\n"},
        // deleting a key, then a section
        {"[A]\nk=v\nj=w\n", "A", "k", nullptr, "[A]\nj=w\n"},
        {"; top\n[A]\nk=v\n; a\n[B]\nj=w\n", "a", nullptr, nullptr, "; top\n[B]\nj=w\n"},
        // an empty value and Windows-1252 bytes are stored as they are
        {"[A]\nk=v\n", "A", "k", "", "[A]\nk=\n"},
        {"[A]\n", "A", "k", "\xE9\x80", "[A]\nk=\xE9\x80\n"},
    };
    for (const Case& c : cases) {
        // Clears away the file of the case before, so that a null "before" really starts without
        // one.
        std::remove(Path().c_str());
        if (c.before != nullptr) {
            Write(c.before);
        }
        EXPECT_TRUE(WritePrivateProfileString(c.app, c.key, c.value, "LEXARO.INI"))
            << "before: " << Visible(c.before ? c.before : "(none)");
        EXPECT_EQ(Visible(Read()), Visible(c.after))
            << "before: " << Visible(c.before ? c.before : "(none)");
    }
}

TEST_F(ProfileTest, DeletingWhatIsNotThereChangesNothing) {
    // Deleting from a file that does not exist succeeds, and must not create an empty file either.
    EXPECT_TRUE(WritePrivateProfileString("Lexaro", "x", nullptr, "LEXARO.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Lexaro", nullptr, nullptr, "LEXARO.INI"));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(ProfileTest, RefusesTextsThatWouldBreakTheFile) {
    const std::string before = "[Lexaro]\nx=1\n";
    struct Case {
        const char* app;
        const char* key;
        const char* value;
    };
    // Each text would read back as something else. A line break in "1\n[Evil]" would start a new
    // section, '=' in a key would move the split, ']' would end the section name early, and a
    // leading ';' would make the line a comment. Empty names and a null section are refused too.
    const Case cases[] = {
        {"Lexaro", "x", "1\n[Evil]"}, {"Lexaro", "x", "1\r"}, {"Lexaro", "a=b", "1"},
        {"Lexaro", "a\nb", "1"},      {"Lexa]ro", "x", "1"},  {"Lex\naro", "x", "1"},
        {"Lexaro", "", "1"},          {"Lexaro", ";x", "1"},  {"", "x", "1"},
        {nullptr, "x", "1"},
    };
    for (const Case& c : cases) {
        Write(before);
        EXPECT_FALSE(WritePrivateProfileString(c.app, c.key, c.value, "LEXARO.INI"))
            << "key " << Visible(c.key) << " value " << Visible(c.value);
        // A refusal must leave the file byte for byte as it was.
        EXPECT_EQ(Read(), before);
    }
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsDirectoryWhichIsCreated) {
    // Neither "config" nor "deeper" exists yet, so the write has to create both levels.
    const std::string nested = dir_ + "/config/deeper";
    lx::SetWindowsDirectory(nested);
    ASSERT_TRUE(WritePrivateProfileString("Lexaro", "x", "1", "LEXARO.INI"));
    std::ifstream in(nested + "/LEXARO.INI");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "[Lexaro]");
    char buffer[256];
    // On success the length comes back without the NUL.
    ASSERT_EQ(GetWindowsDirectory(buffer, sizeof buffer), nested.size());
    EXPECT_EQ(std::string(buffer), nested);
    // Too small a buffer: the size needed, with the NUL.
    EXPECT_EQ(GetWindowsDirectory(buffer, 4), nested.size() + 1);
}

TEST_F(ProfileTest, NamesWithAFolderAreUsedAsTheyAre) {
    // Had this absolute path been joined to the Windows directory, the file would not turn up
    // directly in dir_, where Read looks for it.
    const std::string path = dir_ + "/elsewhere.ini";
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", path.c_str()));
    EXPECT_EQ(Read("elsewhere.ini"), "[A]\nk=v\n");
    char buffer[8];
    GetPrivateProfileString("A", "k", "", buffer, sizeof buffer, path.c_str());
    EXPECT_STREQ(buffer, "v");
}

TEST_F(ProfileTest, TheWindowsDirectoryFollowsTheEnvironment) {
    lx::ResetInstances();  // no override
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate the pointers getenv returned.
    // Afterwards those pointers only tell whether a variable was set at all, so an unset one is
    // unset again and not left empty.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    // An absolute XDG_CONFIG_HOME comes first; otherwise the directory is .config under HOME.
    EXPECT_EQ(lx::WindowsDirectory(), "/xdg/config");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    EXPECT_EQ(lx::WindowsDirectory(), "/home/someone/.config");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(lx::WindowsDirectory(), "/home/someone/.config");
    oldXdg ? setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

// ---- the atomic replace -------------------------------------------------------------------

TEST_F(ProfileTest, AWriteReplacesTheFileWholeAndLeavesNothingBehind) {
    Write("[Lexaro]\nx=1\n");
    // A reader that opened the old file keeps seeing it whole: the new file was renamed over
    // it, not written into it.
    std::ifstream oldReader(Path(), std::ios::binary);
    ASSERT_TRUE(WritePrivateProfileString("Lexaro", "x", "-20", "LEXARO.INI"));
    std::ostringstream oldText;
    // The stream is read only now, after the write, through the descriptor opened before it. Had
    // the old file been changed in place, the new value would show up here.
    oldText << oldReader.rdbuf();
    EXPECT_EQ(oldText.str(), "[Lexaro]\nx=1\n");
    EXPECT_EQ(Read(), "[Lexaro]\nx=-20\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
}

TEST_F(ProfileTest, AWriteKeepsTheFilesModeAndLinks) {
    fs::create_directory(dir_ + "/real");
    // The real file lies in a subfolder, and LEXARO.INI becomes a link to it.
    Write("[A]\nk=v\n", "real/settings.ini");
    chmod(Path("real/settings.ini").c_str(), 0640);
    ASSERT_EQ(symlink((dir_ + "/real/settings.ini").c_str(), Path().c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "w", "LEXARO.INI"));
    // Renaming over the link's own name would turn it into a regular file and leave the real one
    // with the old value, so the link has to be resolved first.
    EXPECT_TRUE(fs::is_symlink(Path()));
    EXPECT_EQ(Read("real/settings.ini"), "[A]\nk=w\n");
    struct stat info {};
    ASSERT_EQ(stat(Path("real/settings.ini").c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions to compare with the 0640 set
    // above.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ProfileTest, AWriteFollowsAChainOfRelativeLinksFromEachLinksFolder) {
    fs::create_directories(dir_ + "/a/b");
    Write("[A]\nk=v\n", "a/b/settings.ini");
    ASSERT_EQ(symlink("b/settings.ini", Path("a/step").c_str()), 0);
    ASSERT_EQ(symlink("a/step", Path().c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "w", "LEXARO.INI"));
    EXPECT_TRUE(fs::is_symlink(Path()));
    EXPECT_TRUE(fs::is_symlink(Path("a/step")));
    EXPECT_EQ(Read("a/b/settings.ini"), "[A]\nk=w\n");
}

// ---- links and leftovers in folders other users write in -----------------------------------

// Someone who is neither us nor root, nor (unless a case says so) the folder's owner.
constexpr uid_t kStranger = 54321;

// Gives path (not what a link there names) to owner; false, for a skip, where only the
// superuser may.
bool GiveTo(const std::string& path, uid_t owner) {
    return lchown(path.c_str(), owner, static_cast<gid_t>(-1)) == 0;
}

TEST_F(ProfileTest, ALinkInASharedStickyFolderIsFollowedOnlyWhenItsOwnerIsTrusted) {
    // The kernel's rule for opens (protected_symlinks), kept by the save too: otherwise another
    // user's link there aims the save at any file we may write.
    struct Case {
        const char* what;
        mode_t folderMode;
        bool bStrangersFolder;
        bool bStrangersLink;
        bool bFollowed;
    };
    const Case cases[] = {
        {"another user's link in a sticky folder anyone writes in", 01777, false, true, false},
        {"our own link there", 01777, false, false, true},
        {"the folder owner's link there", 01777, true, true, true},
        {"another user's link in a folder that is not sticky", 0777, false, true, true},
        {"another user's link in a sticky folder only its owner writes", 01755, false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shared = Path("shared" + std::to_string(n));
        const std::string victim = "victim" + std::to_string(n++);
        Write("[Lexaro]\nx=1\n", victim);
        ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(symlink(Path(victim).c_str(), (shared + "/LEXARO.INI").c_str()), 0);
        if ((c.bStrangersLink && !GiveTo(shared + "/LEXARO.INI", kStranger)) ||
            (c.bStrangersFolder && !GiveTo(shared, kStranger))) {
            GTEST_SKIP() << "giving a link to another user takes the superuser";
        }
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        lx::SetWindowsDirectory(shared);
        EXPECT_EQ(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI") != FALSE,
                  c.bFollowed);
        EXPECT_EQ(Read(victim), c.bFollowed ? "[Lexaro]\nx=2\n" : "[Lexaro]\nx=1\n");
        EXPECT_TRUE(fs::is_symlink(shared + "/LEXARO.INI")) << "the link itself stays";
        EXPECT_EQ(lxtest::FolderEntries(shared), std::vector<std::string>{"LEXARO.INI"});
    }
}

TEST_F(ProfileTest, AnotherUsersFileUnderTheTemporaryNameInASharedFolderIsLeftAlone) {
    // Not a leftover of ours: the write goes ahead under a spare name and their file stays.
    const std::string shared = Path("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    lx::SetWindowsDirectory(shared);
    Write("[Lexaro]\nx=1\n", "shared/LEXARO.INI");
    Write("theirs", "shared/LEXARO.INI.new");
    if (!GiveTo(Path("shared/LEXARO.INI.new"), kStranger)) {
        GTEST_SKIP() << "giving a file to another user takes the superuser";
    }
    EXPECT_TRUE(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI"));
    EXPECT_EQ(Read("shared/LEXARO.INI"), "[Lexaro]\nx=2\n");
    EXPECT_EQ(Read("shared/LEXARO.INI.new"), "theirs");
    ASSERT_TRUE(BeginProfileBatch("LEXARO.INI"));
    EndProfileBatch();
    EXPECT_EQ(Read("shared/LEXARO.INI.new"), "theirs") << "a batch's start took it";
}

TEST_F(ProfileTest, AFailedWriteLeavesTheOldFileUntouched) {
    const std::string before = "; keep me\n[Lexaro]\nx=1\n";
    Write(before);
    // A full disk: the new file cannot grow past a few bytes. The signal that would end the
    // process is ignored so that the write itself fails.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    // Eight bytes do not even hold the first line of the old text. Only the soft limit is lowered,
    // so an unprivileged process can raise it again.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const BOOL ok =
        WritePrivateProfileString("Lexaro", "y", "a value too long to fit", "LEXARO.INI");
    // The limit and the handler are put back before the result is checked, so the test's own
    // output is not held to eight bytes.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
}

TEST_F(ProfileTest, AWriteIntoAReadOnlyFolderFailsWithoutDamage) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const std::string before = "[Lexaro]\nx=1\n";
    Write(before);
    // The folder can still be listed and entered, but no entry can be created or renamed in it, so
    // a replacement file has nowhere to go.
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    EXPECT_FALSE(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI"));
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
}

TEST_F(ProfileTest, AProfileThatIsNoFileIsNeitherReadNorReplaced) {
    // A folder stands where the profile should be: reads give the default, writes fail, and the
    // folder stays.
    fs::create_directory(Path());
    EXPECT_FALSE(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI"));
    EXPECT_TRUE(fs::is_directory(Path()));
    EXPECT_EQ(Get("Lexaro", "x", "100"), "100");
    // A pipe in its place gives the defaults at once instead of waiting for a writer.
    ASSERT_EQ(mkfifo(Path("PIPE.INI").c_str(), 0600), 0);
    char buffer[8];
    // The count is the length of the default "100".
    EXPECT_EQ(GetPrivateProfileString("Lexaro", "x", "100", buffer, sizeof buffer, "PIPE.INI"), 3);
    EXPECT_EQ(GetPrivateProfileInt("Lexaro", "x", 100, "PIPE.INI"), 100u);
    EXPECT_FALSE(WritePrivateProfileString("Lexaro", "x", "2", "PIPE.INI"));
    EXPECT_TRUE(fs::is_fifo(Path("PIPE.INI")));
}

TEST_F(ProfileTest, WhatAKilledWriterLeftIsReplacedByTheNextWrite) {
    Write("[Lexaro]\nx=1\n");
    // LEXARO.INI.new is the temporary name a writer uses. Its unfinished text must not find its
    // way into the profile, which is built from LEXARO.INI.
    Write("half a fi", "LEXARO.INI.new");
    ASSERT_TRUE(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI"));
    EXPECT_EQ(Read(), "[Lexaro]\nx=2\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
    // A write that changes nothing replaces nothing, and still clears the leftover away.
    Write("half a fi", "LEXARO.INI.new");
    // The value is already "2", so there is nothing to change.
    ASSERT_TRUE(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
}

TEST_F(ProfileTest, WhatIsNoLeftoverOfOursUnderTheTemporaryNameIsLeftAlone) {
    // Only a regular file is a writer's leftover. A link there is not followed (the file it
    // names stays as it is) and is not replaced; the write still goes ahead under a spare name,
    // which leaves nothing behind.
    struct Case {
        const char* what;
        void (*make)(const std::string& path, const std::string& victim);
    };
    const Case cases[] = {
        {"a link to a file", [](const std::string& path,
                                const std::string& victim) { fs::create_symlink(victim, path); }},
        {"a dangling link",
         [](const std::string& path, const std::string&) { fs::create_symlink("NOWHERE", path); }},
        {"a folder",
         [](const std::string& path, const std::string&) { fs::create_directory(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("[Lexaro]\nx=1\n");
        Write("precious", "VICTIM");
        c.make(Path("LEXARO.INI.new"), Path("VICTIM"));
        EXPECT_TRUE(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI"));
        EXPECT_EQ(Read(), "[Lexaro]\nx=2\n");
        EXPECT_EQ(Read("VICTIM"), "precious");
        EXPECT_TRUE(fs::exists(fs::symlink_status(Path("LEXARO.INI.new"))));
        EXPECT_EQ(Entries(), (std::vector<std::string>{"LEXARO.INI", "LEXARO.INI.new", "VICTIM"}));
        fs::remove(Path("LEXARO.INI.new"));
    }
}

// ---- batches and sizes --------------------------------------------------------------------

TEST_F(ProfileTest, ABatchsStartClearsAwayWhatAKilledWriterLeft) {
    // A start reads its settings in a batch and may never write them.
    Write("[Lexaro]\nx=1\n");
    Write("half a fi", "LEXARO.INI.new");
    ASSERT_TRUE(BeginProfileBatch("LEXARO.INI"));
    EXPECT_EQ(GetPrivateProfileInt("Lexaro", "x", 0, "LEXARO.INI"), 1u);
    EndProfileBatch();
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
    EXPECT_EQ(Read(), "[Lexaro]\nx=1\n");
}

TEST_F(ProfileTest, ABatchReadsOnceAndAppliesItsChangesInOneReplace) {
    Write("[Lexaro]\nx=1\ny=1\n");
    ASSERT_TRUE(BeginProfileBatch("LEXARO.INI"));
    EXPECT_FALSE(BeginProfileBatch("LEXARO.INI")) << "one batch at a time";
    // Another program changes the file meanwhile: the batch reads its own copy...
    Write("; edited\n[Lexaro]\nx=1\ny=1\nz=9\n");
    // Write() keeps the inode, so this number identifies the file as it stands until the batch
    // ends.
    struct stat edited {};
    ASSERT_EQ(stat(Path().c_str(), &edited), 0);
    // z was added after the batch took its copy, so the batch does not see it.
    EXPECT_EQ(Get("Lexaro", "z"), "<none>");
    ASSERT_TRUE(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI"));
    ASSERT_TRUE(WritePrivateProfileString("Lexaro", "y", nullptr, "LEXARO.INI"));
    EXPECT_EQ(Get("Lexaro", "x"), "2") << "reads in a batch see its changes";
    EXPECT_EQ(Get("Lexaro", "y"), "<none>");
    // ...and a profile outside the batch is used as always.
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", "OTHER.INI"));
    EXPECT_EQ(Read("OTHER.INI"), "[A]\nk=v\n");
    EXPECT_EQ(Read(), "; edited\n[Lexaro]\nx=1\ny=1\nz=9\n") << "nothing written before the end";
    // The changes are applied key by key to the file as it is now: x becomes 2 and y goes. Writing
    // out the batch's copy instead would lose the comment and z=9.
    ASSERT_TRUE(EndProfileBatch());
    // ...while its changes go to the file as it is at the end, the other program's kept.
    EXPECT_EQ(Read(), "; edited\n[Lexaro]\nx=2\nz=9\n");
    struct stat saved {};
    ASSERT_EQ(stat(Path().c_str(), &saved), 0);
    // A new file made while the old one still exists must have another inode number, so a changed
    // number shows a replacement.
    EXPECT_NE(saved.st_ino, edited.st_ino) << "replaced, not written into";
    EXPECT_FALSE(EndProfileBatch()) << "no batch open";
    ASSERT_TRUE(BeginProfileBatch("LEXARO.INI"));
    ASSERT_TRUE(EndProfileBatch()) << "a batch without changes writes nothing";
    struct stat unchanged {};
    ASSERT_EQ(stat(Path().c_str(), &unchanged), 0);
    EXPECT_EQ(unchanged.st_ino, saved.st_ino);
}

TEST_F(ProfileTest, AFileTooLargeIsNeitherReadNorReplaced) {
    const std::string start = "[Lexaro]\nx=1\n";
    Write(start);
    // Grows the file with NUL bytes to one byte over the limit; the valid text at its start must
    // not be used even so.
    fs::resize_file(Path(), kMaxProfileBytes + 1);
    EXPECT_EQ(Get("Lexaro", "x"), "<none>");
    EXPECT_EQ(GetPrivateProfileInt("Lexaro", "x", 100, "LEXARO.INI"), 100u);
    EXPECT_FALSE(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI"));
    ASSERT_TRUE(BeginProfileBatch("LEXARO.INI"));
    EXPECT_EQ(Get("Lexaro", "x"), "<none>");
    // Inside a batch the refusal comes at the write itself, and ending the batch reports failure
    // as well.
    EXPECT_FALSE(WritePrivateProfileString("Lexaro", "x", "2", "LEXARO.INI"));
    EXPECT_FALSE(EndProfileBatch());
    EXPECT_EQ(fs::file_size(Path()), static_cast<std::uintmax_t>(kMaxProfileBytes + 1));
    // The size was checked above, so comparing the written start is enough; the rest is padding.
    EXPECT_EQ(Read().substr(0, start.size()), start);
    EXPECT_EQ(Entries(), std::vector<std::string>{"LEXARO.INI"});
    // At the limit a file is still a profile.
    fs::resize_file(Path(), kMaxProfileBytes);
    // The NUL padding after the last line does not disturb the value.
    EXPECT_EQ(Get("Lexaro", "x"), "1");
}

}  // namespace
