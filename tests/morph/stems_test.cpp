// hunspell's stems through the helper: a fixture dictionary of a few words and one affix
// rule, hostile dictionaries, and helpers that hang, flood, die or answer wrongly.
#include "morph/stems.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using lx::morph::LazyStemmer;
using lx::morph::Stems;
using Stemmed = std::vector<std::string>;

const std::string kHelper = LEXARO_PROGRAM_DIR "/lexaro_hunspell";
const std::string kFakeHelper = FAKE_STEM_HELPER;

class StemsTest : public ::testing::Test {
  protected:
    // A hunspell dictionary `name`.aff/.dic in the scratch folder; returns the .dic's path.
    std::string Dictionary(const std::string& name, const std::string& aff,
                           const std::string& dic) const {
        std::ofstream(dir_.path() + "/" + name + ".aff", std::ios::binary) << aff;
        std::ofstream(dir_.path() + "/" + name + ".dic", std::ios::binary) << dic;
        return dir_.path() + "/" + name + ".dic";
    }
    std::string Fixture() const {
        // UTF-8 files; the words cross the client's edge in Windows-1252.
        return Dictionary("fixture", "SET UTF-8\nSFX A Y 1\nSFX A 0 ak .\n",
                          "4\netxe/A\nmendi/A\nkaixo\n\xc3\xb1\x61\xc3\xb1o/A\n");
    }
    static LazyStemmer Stemmer(const std::string& dic, const std::string& helper) {
        LazyStemmer stemmer;
        stemmer.dicPath = dic;
        stemmer.helperPath = helper;
        stemmer.firstAnswerMs = 2000;
        return stemmer;
    }
    lxtest::TempDir dir_{"lexaro-stems"};
};

TEST_F(StemsTest, TheFixtureDictionaryStemsItsAffixedWords) {
    struct Case {
        const char* what;
        std::string word;  // Windows-1252
        Stemmed stems;
    };
    const Case cases[] = {
        {"an affixed word", "etxeak", {"etxe"}},
        {"another", "mendiak", {"mendi"}},
        {"a stem is never the word itself", "kaixo", {}},
        {"an unknown word", "xqzw", {}},
        {"letters beyond ASCII, in Windows-1252 both ways", "\xf1\x61\xf1oak", {"\xf1\x61\xf1o"}},
        {"several words are not asked for", "etxeak mendiak", {}},
        {"nor an empty text", "", {}},
        {"nor one longer than a word can be", std::string(200, 'a') + "ak", {}},
    };
    LazyStemmer stemmer = Stemmer(Fixture(), kHelper);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Stems(stemmer, c.word), c.stems);
    }
}

TEST_F(StemsTest, WhatCannotBeStartedGivesNoStems) {
    struct Case {
        const char* what;
        std::string dic;
        std::string helper;
    };
    const std::string fixture = Fixture();
    const Case cases[] = {
        {"no dictionary named", "", kHelper},
        {"a missing .dic", dir_.path() + "/missing.dic", kHelper},
        {"no .aff beside the .dic",
         (std::ofstream(dir_.path() + "/alone.dic") << "1\netxe/A\n", dir_.path() + "/alone.dic"),
         kHelper},
        {"a file that is no .dic", dir_.path() + "/fixture.aff", kHelper},
        {"a folder", dir_.path(), kHelper},
        {"a missing helper", fixture, dir_.path() + "/no-helper"},
        {"a helper that is no program", fixture, fixture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LazyStemmer stemmer = Stemmer(c.dic, c.helper);
        EXPECT_EQ(Stems(stemmer, "etxeak"), Stemmed{});
        EXPECT_EQ(Stems(stemmer, "etxeak"), Stemmed{});
    }
}

// hunspell believes its files; whatever it makes of these, the answer is no stems.
TEST_F(StemsTest, AHostileDictionaryIsBoundedAndGivesNoStems) {
    struct Case {
        const char* what;
        std::string aff;
        std::string dic;
    };
    const Case cases[] = {
        {"a huge word count", "SET UTF-8\nSFX A Y 1\nSFX A 0 ak .\n", "2000000000\netxe/A\n"},
        {"a huge affix count", "SET UTF-8\nSFX A Y 2000000000\nSFX A 0 ak .\n", "1\netxe/A\n"},
        {"a huge number of flags", "SET UTF-8\nFLAG num\nSFX 1 Y 1\nSFX 1 0 ak .\n",
         "1\netxe/" + std::string(1 << 20, '1') + "\n"},
        {"an encoding the helper does not speak", "SET ISO8859-1\nSFX A Y 1\nSFX A 0 ak .\n",
         "1\netxe/A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LazyStemmer stemmer = Stemmer(Dictionary("hostile", c.aff, c.dic), kHelper);
        EXPECT_EQ(Stems(stemmer, "etxeak"), Stemmed{});
        // Whatever became of the helper, the program goes on asking and gets an answer.
        EXPECT_EQ(Stems(stemmer, "etxeak"), Stemmed{});
    }
}

TEST_F(StemsTest, AHelperThatMisbehavesIsStoppedAndGivesNoStems) {
    struct Case {
        const char* what;
        std::string mode;
        Stemmed first;  // its first answer, checked
    };
    const Case cases[] = {
        {"one that never answers", "hang", {}},
        {"one that answers without end", "flood", {}},
        {"one that dies after its first answer", "die", {"etxe"}},
        // What a dictionary could make hunspell do: the limits the helper runs under stop it.
        {"one that takes more memory than its limit", "eat", {}},
        {"one that computes without end", "spin", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LazyStemmer stemmer = Stemmer(Dictionary(c.mode, c.mode + "\n", "1\netxe\n"), kFakeHelper);
        stemmer.firstAnswerMs = 300;
        EXPECT_EQ(Stems(stemmer, "etxeak"), c.first);
        EXPECT_EQ(Stems(stemmer, "etxeak"), Stemmed{});
        EXPECT_EQ(Stems(stemmer, "etxeak"), Stemmed{});
    }
}

TEST_F(StemsTest, OnlyStemsThatPassTheChecksAreKept) {
    // Too long, not UTF-8, a control character, not Windows-1252 and the word itself are left
    // out; of the rest, sixteen.
    Stemmed wanted = {"etxe"};
    for (int i = 0; i < 15; ++i) {
        wanted.push_back("s" + std::to_string(i));
    }
    LazyStemmer stemmer = Stemmer(Dictionary("bad", "bad\n", "1\netxe\n"), kFakeHelper);
    EXPECT_EQ(Stems(stemmer, "etxeak"), wanted);
    EXPECT_EQ(Stems(stemmer, "etxeak"), wanted);
}

// The helper's process, found among this process's children by its program's name.
pid_t HelperChild() {
    DIR* proc = ::opendir("/proc");
    pid_t found = -1;
    for (dirent* e; proc != nullptr && (e = ::readdir(proc)) != nullptr;) {
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string pid, comm, state;
        pid_t ppid = 0;
        if (stat >> pid >> comm >> state >> ppid && ppid == ::getpid() &&
            comm == "(lexaro_hunspell)") {
            found = static_cast<pid_t>(std::stol(pid));
        }
    }
    if (proc != nullptr) {
        ::closedir(proc);
    }
    return found;
}

TEST_F(StemsTest, AKilledHelperIsSurvived) {
    LazyStemmer stemmer = Stemmer(Fixture(), kHelper);
    ASSERT_EQ(Stems(stemmer, "etxeak"), Stemmed{"etxe"});
    const pid_t helper = HelperChild();
    ASSERT_GT(helper, 0) << "the helper is not among this process's children";
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    // Writing to the dead helper raises no SIGPIPE; it gives no stems from then on.
    EXPECT_EQ(Stems(stemmer, "mendiak"), Stemmed{});
    EXPECT_EQ(Stems(stemmer, "mendiak"), Stemmed{});
}

}  // namespace
