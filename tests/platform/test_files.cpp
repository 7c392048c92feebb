#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/exchange/cp1252.h"
#include "platform/file/mapped_files.h"
#include "platform/resource/instance.h"
#include "platform/winapi.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A temporary program folder; names given to the helpers are UTF-8, as on disk.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = std::make_unique<lxtest::TempDir>("lexaro-files");
        dir_ = scratch_->path();
    }
    void TearDown() override {
        fs::remove_all(dir_);
        lx::ResetInstances();
    }
    void Make(const std::string& name, const std::string& bytes) const {
        fs::create_directories(fs::path(dir_ + "/" + name).parent_path());
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    // Windows-1252 path of a name in the folder, as the program would hold it.
    std::string Cp1252Path(const std::string& cp1252Name) const {
        return lx::Utf8ToCp1252(dir_) + "/" + cp1252Name;
    }
    std::string ReadAll(HFILE file) const {
        std::string text;
        char buffer[7];
        LONG n = 0;
        while ((n = _lread(file, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_EQ(n, 0);
        return text;
    }

    std::unique_ptr<lxtest::TempDir> scratch_;
    std::string dir_;
};

TEST_F(FilesTest, OpensANameIgnoringLetterCaseWhenTheExactOneIsMissing) {
    struct Case {
        const char* onDisk;  // UTF-8
        const char* asked;   // Windows-1252
        const char* opened;  // Windows-1252 name that szPathName ends with, or nullptr
    };
    const Case cases[] = {
        {"LEXARO.ING", "LEXARO.ING", "LEXARO.ING"},
        {"LEXARO.ING", "lexaro.ing", "LEXARO.ING"},
        {"lexaro.cfg", "LEXARO.CFG", "lexaro.cfg"},
        {"Lexaro.Fra", "LEXARO.FRA", "Lexaro.Fra"},
        {"\u00C9TXE.DIC", "\xE9txe.dic", "\xC9TXE.DIC"},  // accented letters fold too
        {"hiztegi_\u00F1.txt", "hiztegi_\xF1.txt", "hiztegi_\xF1.txt"},
        {"LEXARO.ING", "LEXARO.IN", nullptr},
        {"LEXARO.ING", "LEXARO.INGX", nullptr},
        {"sub/LEXARO.ING", "SUB/LEXARO.ING", nullptr},  // only the last name is case-blind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("asked ") + c.asked);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        Make(c.onDisk, "contents");
        OFSTRUCT of{};
        const HFILE file = OpenFile(Cp1252Path(c.asked).c_str(), &of, OF_READ);
        if (c.opened == nullptr) {
            EXPECT_EQ(file, HFILE_ERROR);
            EXPECT_EQ(of.nErrCode, 2);
            continue;
        }
        ASSERT_NE(file, HFILE_ERROR);
        EXPECT_EQ(ReadAll(file), "contents");
        EXPECT_EQ(std::string(of.szPathName), Cp1252Path(c.opened));
        EXPECT_EQ(_lclose(file), 0);
    }
}

TEST_F(FilesTest, ChoosesTheSameOneOfSeveralCaseVariantsEveryTime) {
    Make("Lexaro.ing", "b");
    Make("LEXARO.ING", "a");
    OFSTRUCT of{};
    const HFILE file = OpenFile(Cp1252Path("lexaro.ing").c_str(), &of, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(ReadAll(file), "a");  // the first in byte order
    _lclose(file);
}

TEST_F(FilesTest, OpensForReadingOnlyAndNotIntoChildProcesses) {
    Make("LEXARO.CFG", "x");
    OFSTRUCT of{};
    const HFILE file = OpenFile(Cp1252Path("LEXARO.CFG").c_str(), &of, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(fcntl(file, F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_NE(fcntl(file, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(write(file, "y", 1), -1);
    _lclose(file);
}

TEST_F(FilesTest, ARelativeNameIsReportedWithItsFullPath) {
    Make("LEXARO.ING", "x");
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    OFSTRUCT of{};
    const HFILE file = OpenFile("lexaro.ing", &of, OF_READ);
    fs::current_path(previous);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), Cp1252Path("LEXARO.ING"));
    _lclose(file);
}

TEST_F(FilesTest, AnExistenceCheckLeavesNothingOpen) {
    Make("LEXARO.HLP", "x");
    OFSTRUCT of{};
    const int before = dup(0);
    close(before);
    EXPECT_EQ(OpenFile(Cp1252Path("lexaro.hlp").c_str(), &of, OF_EXIST), 1);
    EXPECT_EQ(std::string(of.szPathName), Cp1252Path("LEXARO.HLP"));
    const int after = dup(0);
    close(after);
    EXPECT_EQ(after, before);  // the lowest free descriptor is still free
    EXPECT_EQ(OpenFile(Cp1252Path("NONE.HLP").c_str(), &of, OF_EXIST), HFILE_ERROR);
}

TEST_F(FilesTest, RefusesWhatIsNoRegularFile) {
    fs::create_directory(dir_ + "/FOLDER.ING");
    ASSERT_EQ(mkfifo((dir_ + "/PIPE.ING").c_str(), 0600), 0);
    for (const char* name : {"FOLDER.ING", "PIPE.ING", "MISSING.ING", ""}) {
        SCOPED_TRACE(name);
        OFSTRUCT of{};
        const std::string path = name[0] == '\0' ? std::string() : Cp1252Path(name);
        EXPECT_EQ(OpenFile(path.c_str(), &of, OF_READ), HFILE_ERROR);
        EXPECT_NE(of.nErrCode, 0);
    }
    EXPECT_EQ(OpenFile(nullptr, nullptr, OF_READ), HFILE_ERROR);
}

TEST_F(FilesTest, SeeksAndReadsLikeTheLowLevelCalls) {
    Make("DATA", "0123456789");
    OFSTRUCT of{};
    const HFILE file = OpenFile(Cp1252Path("DATA").c_str(), &of, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    char buffer[16] = {};
    struct Case {
        LONG offset;
        int origin;
        LONG position;  // -1: refused
    };
    const Case cases[] = {
        {4, 0, 4}, {2, 1, 6}, {-3, 2, 7}, {0, 2, 10}, {20, 0, 20}, {-1, 0, -1}, {0, 3, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_llseek(file, c.offset, c.origin), c.position)
            << "offset " << c.offset << " origin " << c.origin;
    }
    EXPECT_EQ(_llseek(file, 7, 0), 7);
    EXPECT_EQ(_lread(file, buffer, 10), 3);  // short at the end
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(_lread(file, buffer, 10), 0);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
    EXPECT_EQ(_lread(file, buffer, 1), -1);
    EXPECT_EQ(_lread(HFILE_ERROR, buffer, 1), -1);
}

// An open file that another program changes: grown, rewritten in place, cut short. Reads see
// what the file holds now, and a read past a new end reports the end instead of ending the
// process; the same whether the handle's reads are still system calls or come from a map.
TEST_F(FilesTest, AFileChangedWhileOpenReadsAsTheFileIsNow) {
    constexpr long kPage = 4096;
    for (const int warmUpReads : {0, lx::kReadsBeforeMap + 1}) {
        SCOPED_TRACE(warmUpReads == 0 ? "system calls" : "memory map");
        Make("DATA", std::string(3 * kPage, 'a'));
        const std::string path = dir_ + "/DATA";
        OFSTRUCT of{};
        const HFILE file = OpenFile(Cp1252Path("DATA").c_str(), &of, OF_READ);
        ASSERT_NE(file, HFILE_ERROR);
        char buffer[300] = {};
        for (int i = 0; i < warmUpReads; ++i) {
            ASSERT_EQ(_lread(file, buffer, 1), 1);
        }
        EXPECT_EQ(_llseek(file, 0, 1), warmUpReads);  // the position goes on from the reads

        std::ofstream(path, std::ios::binary | std::ios::app) << "tail";  // grown
        EXPECT_EQ(_llseek(file, 3 * kPage - 2, 0), 3 * kPage - 2);
        ASSERT_EQ(_lread(file, buffer, sizeof buffer), 6);
        EXPECT_EQ(std::string(buffer, 6), "aatail");
        EXPECT_EQ(_llseek(file, 0, 2), 3 * kPage + 4);  // the end as it is now

        {
            std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << "bcd";
        }  // rewritten in place
        EXPECT_EQ(_llseek(file, 1, 0), 1);
        ASSERT_EQ(_lread(file, buffer, 3), 3);
        EXPECT_EQ(std::string(buffer, 3), "cda");

        ASSERT_EQ(truncate(path.c_str(), 100), 0);  // cut short: whole pages past the new end
        struct Case {
            LONG at;
            LONG expected;  // bytes read
        };
        const Case cases[] = {
            {kPage, 0},           // a page wholly past the new end
            {kPage - 10, 0},      // starts on the last page, runs into the next
            {2 * kPage + 50, 0},  // the old last page
            {3 * kPage + 1, 0},   // what had been added
        };
        for (const Case& c : cases) {
            EXPECT_EQ(_llseek(file, c.at, 0), c.at);
            EXPECT_EQ(_lread(file, buffer, sizeof buffer), c.expected) << "at " << c.at;
        }
        EXPECT_EQ(_llseek(file, 96, 0), 96);
        ASSERT_GE(_lread(file, buffer, 4), 4);
        EXPECT_EQ(std::string(buffer, 4), "aaaa");
        EXPECT_EQ(_llseek(file, 0, 2), 100);
        EXPECT_EQ(_lclose(file), 0);
    }
}

// A handle lends its map as a view once it is mapped, never before; a view of a file cut short
// reads zeros past the new end, where the handle's own reads report the end again.
TEST_F(FilesTest, AViewIsLentOnceMappedAndReadsZerosWhereTheFileWasCut) {
    constexpr long kPage = 4096;
    Make("DATA", std::string(3 * kPage, 'a'));
    OFSTRUCT of{};
    const HFILE file = OpenFile(Cp1252Path("DATA").c_str(), &of, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    LONG size = -1;
    char c = 0;
    for (int i = 0; i < lx::kReadsBeforeMap; ++i) {
        ASSERT_EQ(_lread(file, &c, 1), 1);
        ASSERT_EQ(_lview(file, &size), nullptr) << "after " << i + 1 << " reads";
        EXPECT_EQ(size, 0);
    }
    ASSERT_EQ(_lread(file, &c, 1), 1);
    const BYTE* view = _lview(file, &size);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(size, 3 * kPage);
    EXPECT_EQ(view[2 * kPage], 'a');

    ASSERT_EQ(truncate((dir_ + "/DATA").c_str(), 100), 0);
    EXPECT_EQ(view[99], 'a');
    EXPECT_EQ(view[2 * kPage + 5], 0) << "a page past the new end";
    EXPECT_EQ(view[kPage - 1], 0) << "the pages from the fault to the end";
    EXPECT_EQ(_lview(file, &size), nullptr) << "a cut view is lent no more";
    char buffer[16];
    EXPECT_EQ(_llseek(file, kPage, 0), kPage);
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 0);
    EXPECT_EQ(_llseek(file, 96, 0), 96);
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 4);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(_lview(file, &size), nullptr);
    EXPECT_EQ(_lview(HFILE_ERROR, nullptr), nullptr);
}

// How a stray bus error ends a process: by the signal, or, under AddressSanitizer (which
// takes the signal first), by its report and exit status 1.
bool EndedByBusError(int status) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr bool kSanitized = true;
#else
    constexpr bool kSanitized = false;
#endif
#else
    constexpr bool kSanitized = false;
#endif
    if (kSanitized && WIFEXITED(status)) {
        return WEXITSTATUS(status) == 1;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS;
}

// The bus error a file cut short gives is caught only for the layer's own reads: the same fault
// anywhere else still ends the process, as it did before.
TEST_F(FilesTest, OtherBusErrorsStillEndTheProcess) {
    Make("DATA", std::string(8192, 'a'));
    OFSTRUCT of{};
    const HFILE file = OpenFile(Cp1252Path("DATA").c_str(), &of, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    const std::string path = dir_ + "/DATA";
    EXPECT_EXIT(
        {
            const int fd = open(path.c_str(), O_RDONLY);
            void* map = mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0);
            if (map == MAP_FAILED || truncate(path.c_str(), 0) != 0) {
                _exit(3);
            }
            volatile char c = static_cast<const char*>(map)[4096];
            (void)c;
            _exit(0);
        },
        EndedByBusError, "");
    _lclose(file);
}

// The name GetModuleFileName gives for the test program leads to it: its path, or, in a folder
// whose name Windows-1252 cannot hold (a checkout anywhere), the folder's alias and its name.
std::string RunningProgramBehind(const char* buffer) {
    return lx::PathBehindAlias(lx::Cp1252ToUtf8(buffer));
}

TEST_F(FilesTest, ModuleFileNameIsTheRunningProgramUnlessSet) {
    char buffer[512];
    const int n = GetModuleFileName(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer)));
    EXPECT_EQ(RunningProgramBehind(buffer), fs::read_symlink("/proc/self/exe").string());

    lx::SetModulePath("/opt/hiztegi_\u00F1/LEXARO.EXE");
    EXPECT_EQ(GetModuleFileName(nullptr, buffer, sizeof buffer), 25);
    EXPECT_STREQ(buffer, "/opt/hiztegi_\xF1/LEXARO.EXE");
    // Cut to the buffer: at most nSize - 1 characters and a NUL.
    EXPECT_EQ(GetModuleFileName(nullptr, buffer, 5), 4);
    EXPECT_STREQ(buffer, "/opt");
    EXPECT_EQ(GetModuleFileName(nullptr, buffer, 0), 0);

    lx::ResetInstances();
    GetModuleFileName(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(RunningProgramBehind(buffer), fs::read_symlink("/proc/self/exe").string());
}

TEST_F(FilesTest, AProgramInAFolderTheBufferCannotHoldStillFindsItsCompanions) {
    struct Case {
        const char* what;
        std::string folder;  // UTF-8, under the test's folder
        bool aliased;        // GetModuleFileName reports a shorter name for it
    };
    const Case cases[] = {
        {"short", "prog", false},
        {"Windows-1252 letters", "hiztegi_\u00F1", false},
        {"a path over 79 characters", std::string(90, 'd'), true},
        {"deep", "a/" + std::string(30, 'b') + "/" + std::string(30, 'c') + "/d", true},
        {"letters outside Windows-1252", "\u0142\u00F3d\u017A", true},
        {"both", std::string(70, 'e') + "/\u0142\u00F3d\u017A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.folder + "/LEXARO.CFG", "[Lexaro]\n");
        lx::SetModulePath(dir_ + "/" + c.folder + "/LEXARO.EXE");
        char szModule[80];  // the program's own buffer
        const int n = GetModuleFileName(nullptr, szModule, sizeof szModule);
        ASSERT_GT(n, 0);
        const std::string module = szModule;
        EXPECT_EQ(module.rfind("/proc/self/fd/", 0) == 0, c.aliased) << module;
        ASSERT_EQ(module.substr(module.size() - 11), "/LEXARO.EXE");
        // The companion's name, made as the program makes it.
        const std::string config = module.substr(0, module.size() - 3) + "CFG";
        OFSTRUCT of;
        const HFILE file = OpenFile(config.c_str(), &of, OF_READ);
        ASSERT_NE(file, HFILE_ERROR) << config;
        EXPECT_EQ(ReadAll(file), "[Lexaro]\n");
        _lclose(file);
        // Messages name the folder the user gave, not its alias.
        EXPECT_EQ(lx::PathBehindAlias(lx::Cp1252ToUtf8(config)),
                  dir_ + "/" + c.folder + "/LEXARO.CFG");
    }
}

}  // namespace
