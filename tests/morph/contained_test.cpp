// The contained process that reads transducers for lxdict: what goes wrong in it is an answer
// of the parent, never its end; and damaged transducers are errors of the compile.
#include "morph/contained.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "morph/morph.h"
#include "tests/support/temp_dir.h"

namespace {

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool Write(int fd, const std::string& s) {
    return ::write(fd, s.data(), s.size()) == static_cast<ssize_t>(s.size());
}

TEST(RunContained, AnswersAndEveryWayAChildCanFail) {
    struct Case {
        const char* what;
        bool (*work)(int fd);
        bool ok;
        std::string out;
        std::string why;  // a part of the reason (a crash's depends on the sanitizers)
    };
    const Case cases[] = {
        {"an answer", [](int fd) { return Write(fd, "analysis"); }, true, "analysis", ""},
        {"a failure, with what it said", [](int fd) { return !Write(fd, "0no"); }, false, "0no",
         ""},
        {"a crash",
         [](int) {
             std::raise(SIGSEGV);
             return true;
         },
         false, "", ""},
        {"an abort",
         [](int) {
             std::abort();
             return true;
         },
         false, "", ""},
        {"more than the reader allows", [](int fd) { return Write(fd, std::string(100, 'x')); },
         false, "", "more than the reader allows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        std::string why;
        EXPECT_EQ(lx::morph::RunContained(c.work, lx::morph::ContainedMemoryFor(0), 64, out, why),
                  c.ok);
        EXPECT_EQ(out, c.out);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(why.empty(), c.ok || !c.out.empty()) << "a failure with no answer says why";
    }
}

// Without the sanitizers' shadow memory, an allocation past the limit fails in the child.
TEST(RunContained, MemoryIsBounded) {
    if (!lx::morph::kContainedLimitsMemory) {
        GTEST_SKIP() << "the sanitizers' builds keep no memory limit";
    }
    std::string out;
    std::string why;
    const bool ok = lx::morph::RunContained(
        [](int fd) {
            std::vector<char> big(std::size_t{1} << 30, 'x');  // 1 GB against 256 MB
            return Write(fd, std::string(1, big.back()));
        },
        lx::morph::ContainedMemoryFor(0), 64, out, why);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(out.empty());
}

// A real analyser compiles as before; one cut short, or random bytes after its header (which
// lttoolbox once read for tens of seconds into gigabytes), is an error and writes nothing.
TEST(CompileAnalyser, DamagedTransducersAreErrors) {
    const std::string bin = "/usr/share/apertium/apertium-eu-en/eu-en.automorf.bin";
    if (!std::filesystem::exists(bin)) {
        GTEST_SKIP() << "apertium-eu-en is not installed";
    }
    lxtest::TempDir dir("lexaro-contained");
    std::string error;
    ASSERT_TRUE(lx::morph::CompileAnalyser(bin, dir.path() + "/real.lxa", error)) << error;
    EXPECT_NE(lx::morph::LoadTransducer(dir.path() + "/real.lxa", lx::morph::Mode::Analysis),
              nullptr);
    const std::string real = lxtest::ReadFile(bin);
    std::mt19937 random(5);
    std::vector<std::string> damaged = {real.substr(0, 13), real.substr(0, real.size() / 2)};
    // Without the memory limit (the sanitizers' builds) noise is read for a minute: left out.
    for (int i = 0; i < (lx::morph::kContainedLimitsMemory ? 3 : 0); ++i) {
        std::string noise = real.substr(0, 13);
        while (noise.size() < 200000) {
            noise += static_cast<char>(random());
        }
        damaged.push_back(noise);
    }
    const long before = PeakKilobytes();
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE("damaged file " + std::to_string(i));
        const std::string out = dir.path() + "/out" + std::to_string(i) + ".lxa";
        error.clear();
        EXPECT_FALSE(lx::morph::CompileAnalyser(dir.Write("bad.bin", damaged[i]), out, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_LT(PeakKilobytes() - before, 128 * 1024) << "lttoolbox read them in this process";
}

}  // namespace
