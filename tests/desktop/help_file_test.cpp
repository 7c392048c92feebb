// Our help file format: topics, keywords, and the faults a damaged file is reported with.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/helpengine.h"

namespace lx::help {
namespace {

const char kSample[] =
    "# a comment\n"
    "@contents Aurkibidea\n"
    "\n"
    "@topic Zer da Lexaro?\n"
    "@keys whatis sarrera\n"
    "Lehen lerroa.\r\n"
    "\n"
    "Hirugarrena.\n"
    "\n"
    "\n"
    "@topic Aginduak\n"
    "@keys   aginduak\t\n"
    "Bat.";

TEST(HelpFile, ParsesTopicsKeysAndLines) {
    HelpFile file;
    ParseResult result = ParseHelpFile(kSample, file);
    ASSERT_EQ(result.status, ParseStatus::Ok);
    EXPECT_EQ(file.contentsTitle, "Aurkibidea");
    ASSERT_EQ(file.topics.size(), 2u);
    EXPECT_EQ(file.topics[0].title, "Zer da Lexaro?");
    EXPECT_EQ(file.topics[0].keys, (std::vector<std::string>{"whatis", "sarrera"}));
    // The blank line inside stays; the trailing ones and the carriage return go.
    EXPECT_EQ(file.topics[0].lines,
              (std::vector<std::string>{"Lehen lerroa.", "", "Hirugarrena."}));
    EXPECT_EQ(file.topics[1].keys, (std::vector<std::string>{"aginduak"}));
    EXPECT_EQ(file.topics[1].lines, (std::vector<std::string>{"Bat."}));
}

TEST(HelpFile, DamagedFilesSayWhereAndWhy) {
    struct Case {
        const char* text;
        ParseStatus status;
        int line;
    };
    const Case cases[] = {
        {"", ParseStatus::Empty, 0},
        {"# only a comment\n@contents X\n", ParseStatus::Empty, 2},
        {"stray text\n@topic A\n", ParseStatus::TextBeforeTopic, 1},
        {"@contents X\n@keys a\n@topic A\n", ParseStatus::KeysBeforeTopic, 2},
        {"@topic A\n@image x.bmp\n", ParseStatus::BadDirective, 2},
        {"@topic A\n@\n", ParseStatus::BadDirective, 2},
        {"\xff\xfe@topic", ParseStatus::TextBeforeTopic, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HelpFile file;
        ParseResult result = ParseHelpFile(c.text, file);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.line, c.line);
    }
}

TEST(HelpFile, KeywordsMatchIgnoringCase) {
    HelpFile file;
    ASSERT_EQ(ParseHelpFile(kSample, file).status, ParseStatus::Ok);
    struct Case {
        const char* key;
        int topic;
    };
    const Case cases[] = {
        {"whatis", 0},  {"WHATIS", 0}, {"Sarrera", 0}, {"aginduak", 1},
        {"mezuak", -1}, {"", -1},      {"what", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindTopicByKey(file, c.key), c.topic) << c.key;
    }
}

TEST(HelpFile, AFileWithoutFolderIsLookedUpBesideTheProgram) {
    struct Case {
        const char* file;
        const char* program;
        const char* expected;
    };
    const Case cases[] = {
        {"WINHELP.HLP", "/opt/lexaro/LEXARO.EXE", "/opt/lexaro/WINHELP.HLP"},
        {"/opt/lexaro/LEXARO.HLP", "/elsewhere/LEXARO.EXE", "/opt/lexaro/LEXARO.HLP"},
        {"WINHELP.HLP", "LEXARO.EXE", "WINHELP.HLP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveHelpPath(c.file, c.program), c.expected) << c.file << " " << c.program;
    }
}

// The files we ship parse and hold every key the program asks for.
TEST(HelpFile, ShippedFilesParseAndHoldTheProgramsKeys) {
    struct Case {
        const char* file;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {LEXARO_HELP_DIR "/LEXARO.HLP", {"whatis", "aginduak", "erabideak", "mezuak"}},
        {LEXARO_HELP_DIR "/WINHELP.HLP", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FILE* f = std::fopen(c.file, "rb");
        ASSERT_NE(f, nullptr);
        std::string text;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(f);
        HelpFile parsed;
        ParseResult result = ParseHelpFile(text, parsed);
        EXPECT_EQ(result.status, ParseStatus::Ok) << "line " << result.line;
        EXPECT_FALSE(parsed.contentsTitle.empty());
        for (const std::string& key : c.keys) {
            EXPECT_GE(FindTopicByKey(parsed, key), 0) << key;
        }
    }
}

}  // namespace
}  // namespace lx::help
