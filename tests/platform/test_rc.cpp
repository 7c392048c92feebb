/*
 * Tests the resource script compiler in memory, against the tables linked into the program, and as
 * a command. The in-memory tests mostly pass a script text through Compile and check either the
 * exact error message or the fields of the resulting Script. Two tests need the source tree: one
 * reads the style constants out of winapi.h as text, the other recompiles the program's own script
 * and holds it against kProgramResources. The command tests write scripts into a temporary folder,
 * start the built lxrc through RunLxrc, and judge its exit code, output, depfile and messages,
 * reading files back with Slurp.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/resource/resource_data.h"
#include "platform/winapi.h"
#include "resources/program_resources.h"
#include "resources/rc/rc.h"
#include "tests/platform/dialog_items.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Gives a constant the plain type DWORD, whatever type it was declared with, so that it can be
// or-ed with a constant of another prefix, as in WS_POPUP | Bits(DS_SETFONT).
constexpr DWORD Bits(DWORD bits) {
    return bits;
}

// Compiles a text held in memory under the name test.rc, which is why the expected messages start
// with that name. Includes are looked up in includeDirs; the default is an empty list, and the
// case with nowhere.h counts on its not being found.
bool Compile(const std::string& text, lxrc::Script& script, std::string& error,
             const std::vector<std::string>& includeDirs = {}) {
    lxrc::Options options;
    // With icon reading off, a script given to this helper needs no icon files beside it.
    options.readIcons = false;
    options.includeDirs = includeDirs;
    return lxrc::CompileScript(text, "test.rc", options, script, error);
}

// ---- refusals -----------------------------------------------------------------------------

TEST(ResourceCompiler, RefusesBadScriptsNamingTheLine) {
    struct Case {
        const char* script;
        const char* error;  // the whole message
    };
    const Case cases[] = {
        {"D DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_FOO\nBEGIN\nEND\n",
         "test.rc:2: unknown style name 'WS_FOO'"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"A\", 1, 2, 3, 4, 5, BS_NOPE\nEND\n",
         "test.rc:3: unknown style name 'BS_NOPE'"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"A\" 1, 2, 3, 4, 5\nEND\n",
         "test.rc:3: expected ',' but found 1"},
        {"D DIALOG 0, 0, 10\nBEGIN\nEND\n", "test.rc:2: expected ',' but found BEGIN"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  BUTTON \"A\", 1, 2, 3, 4, 5\nEND\n",
         "test.rc:3: unknown control statement 'BUTTON'"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"\", 1, \"FANCY\", 0, 1, 2, 3, 4\nEND\n",
         "test.rc:3: unknown control class \"FANCY\""},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"A\", IDC_NOPE, 1, 2, 3, 4\nEND\n",
         "test.rc:3: undefined name 'IDC_NOPE'"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"A\", 7, 1, 2, 3, 4\n  LTEXT \"B\", 7, 1, 2, 3, "
         "4\nEND\n",
         "test.rc:4: control id 7 used twice"},
        {"D DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"A\", 7, 1, 2, 3, 4\n",
         "test.rc:3: missing END of DIALOG"},
        {"D DIALOG 0, 0, 10, 10\nSIZE 5\nBEGIN\nEND\n",
         "test.rc:2: unknown dialog statement 'SIZE'"},
        {"D DIALOG 0, 0, 70000, 10\nBEGIN\nEND\n", "test.rc:1: width 70000 out of range"},
        {"D DIALOG 0, 0, 10, 10\nFONT 8 \"Helv\"\nBEGIN\nEND\n",
         "test.rc:2: expected ',' but found \"Helv\""},
        {"D DIALOG 0,0,1,1\nBEGIN\nEND\nd DIALOG 0,0,1,1\nBEGIN\nEND\n",
         "test.rc:4: dialog d defined twice"},
        {"STRINGTABLE\nBEGIN\n  1, \"a\"\n  1, \"b\"\nEND\n", "test.rc:4: string 1 defined twice"},
        {"STRINGTABLE\nBEGIN\n  1, \"a\n\"\nEND\n", "test.rc:3: unterminated string"},
        {"STRINGTABLE\nBEGIN\n  1, \"bad \\q\"\nEND\n", "test.rc:3: unknown escape in string"},
        {"STRINGTABLE\nBEGIN\n\n  1, \"\xC4\x80\"\nEND\n",
         "test.rc:4: text holds a character outside Windows-1252"},
        {"STRINGTABLE\nBEGIN\n  1, \"\xE9\"\nEND\n",  // Windows-1252, not UTF-8
         "test.rc:3: text holds a character outside Windows-1252"},
        {"STRINGTABLE\nBEGIN\n  1, 2\nEND\n", "test.rc:3: expected a text in quotes but found 2"},
        {"STRINGTABLE\nBEGIN\n  99999999999, \"a\"\nEND\n", "test.rc:3: number too large"},
        {"STRINGTABLE\nBEGIN\n  12ab, \"a\"\nEND\n", "test.rc:3: malformed number"},
        {"X MENU\nBEGIN\nEND\n", "test.rc:1: unknown resource type 'MENU'"},
        {"/* a comment\n that never ends\n", "test.rc:1: unterminated comment"},
        {"\n#if 1\n#endif\n", "test.rc:2: unsupported directive #if"},
        {"#include \"nowhere.h\"\n", "test.rc:1: cannot find include file 'nowhere.h'"},
        {"#define F(x) x\n", "test.rc:1: function-like macros are not supported"},
        {"#ifdef A\n", "test.rc:1: missing #endif"},
        {"#endif\n", "test.rc:1: #endif without #ifdef"},
        {"STRINGTABLE\nBEGIN\n  1, \"a\" @\nEND\n", "test.rc:3: unexpected character '@'"},
        {"1 VERSIONINFO\nFILEVERSION 1, 0, 0\nBEGIN\nEND\n",
         "test.rc:3: expected ',' but found BEGIN"},
        {"1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904E4\"\n  BEGIN\n"
         "  END\n END\n BLOCK \"VarFileInfo\"\n BEGIN\n  VALUE \"Translation\", 0x407, 1252\n"
         " END\nEND\n",
         "test.rc:1: the Translation value does not match block \"040904E4\""},
        {"1 VERSIONINFO\nBEGIN\nEND\n", "test.rc:1: VERSIONINFO without a StringFileInfo block"},
    };
    for (const Case& c : cases) {
        // The trace prints the script with a failure, and the checks below do not stop the test,
        // so one run shows every row that is wrong.
        SCOPED_TRACE(c.script);
        lxrc::Script script;
        std::string error;
        EXPECT_FALSE(Compile(c.script, script, error));
        // The whole message is compared, so a change of wording in the compiler needs the same
        // change in the table.
        EXPECT_EQ(error, c.error);
    }
}

// An error inside an included file names that file and its own line.
TEST(ResourceCompiler, ErrorsInIncludedFilesNameThatFile) {
    const lxtest::TempDir scratch("lexaro-rc");
    const std::string dir = scratch.path();
    std::ofstream(dir + "/ids.h") << "#define IDC_A 5\n\n#bogus\n";
    lxrc::Script script;
    std::string error;
    EXPECT_FALSE(Compile("#include \"ids.h\"\n", script, error, {dir}));
    EXPECT_EQ(error, dir + "/ids.h:3: unsupported directive #bogus");
    // The second version has an include guard and a comment after a value, and defines IDC_B
    // through IDC_A, so IDC_B has to come out as 5 + 1 = 6.
    std::ofstream(dir + "/ids.h") << "#ifndef IDS_H\n#define IDS_H\n#define IDC_A 5 /* five */\n"
                                     "#define IDC_B (IDC_A + 1)\n#endif\n";
    ASSERT_TRUE(
        Compile("#include \"ids.h\"\n#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n"
                "IDC_B, \"six\"\nEND\n",
                script, error, {dir}))
        << error;
    ASSERT_EQ(script.strings.size(), 1u);
    EXPECT_EQ(script.strings[0].id, 6u);
    // There is one entry for each #include carried out, not for each different file: the second
    // one is listed although the guard skips everything in it.
    EXPECT_EQ(script.dependencies, (std::vector<std::string>{dir + "/ids.h", dir + "/ids.h"}));
    fs::remove_all(dir);
}

// ---- what the language gives --------------------------------------------------------------

TEST(ResourceCompiler, StatementsGiveTheirClassAndStyle) {
    // The two bits that each control below gets without asking. A row whose expected style does
    // not start from them has removed one with NOT.
    const DWORD child = WS_CHILD | WS_VISIBLE;
    struct Case {
        const char* statement;
        const char* className;
        const char* text;
        // ICON may leave out its size, which then counts as 0 by 0. EDITTEXT, LISTBOX and COMBOBOX
        // take no text, so their first number is already the id.
        int id, x, y, cx, cy;
        DWORD style;
    };
    // NOT takes a bit out of the statement's own default, and the other names add to it. A
    // PUSHBUTTON starts as WS_CHILD | WS_VISIBLE | WS_TABSTOP; NOT WS_VISIBLE | NOT WS_TABSTOP |
    // WS_DISABLED leaves WS_CHILD | WS_DISABLED. Numbers may be expressions: 2 + 3 gives id 5 and
    // (1 | 2) gives style bits 3. In texts a doubled quote stands for one quote, and UTF-8 becomes
    // Windows-1252, so the three bytes of the euro sign end as the single byte 0x80.
    const Case cases[] = {
        {"LTEXT \"a\", 1, 2, 3, 4, 5", "STATIC", "a", 1, 2, 3, 4, 5, child | SS_LEFT | WS_GROUP},
        {"CTEXT \"a\", 1, 2, 3, 4, 5", "STATIC", "a", 1, 2, 3, 4, 5, child | SS_CENTER | WS_GROUP},
        {"RTEXT \"a\", 1, 2, 3, 4, 5", "STATIC", "a", 1, 2, 3, 4, 5, child | SS_RIGHT | WS_GROUP},
        {"ICON \"I\", -1, 2, 3", "STATIC", "I", -1, 2, 3, 0, 0, child | SS_ICON},
        {"ICON I, -1, 2, 3, 4, 5", "STATIC", "I", -1, 2, 3, 4, 5, child | SS_ICON},
        {"PUSHBUTTON \"a\", 1, 2, 3, 4, 5", "BUTTON", "a", 1, 2, 3, 4, 5, child | WS_TABSTOP},
        {"DEFPUSHBUTTON \"a\", 1, 2, 3, 4, 5", "BUTTON", "a", 1, 2, 3, 4, 5,
         child | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"AUTOCHECKBOX \"a\", 1, 2, 3, 4, 5", "BUTTON", "a", 1, 2, 3, 4, 5,
         child | BS_AUTOCHECKBOX | WS_TABSTOP},
        {"CHECKBOX \"a\", 1, 2, 3, 4, 5", "BUTTON", "a", 1, 2, 3, 4, 5,
         child | BS_CHECKBOX | WS_TABSTOP},
        {"GROUPBOX \"a\", 1, 2, 3, 4, 5", "BUTTON", "a", 1, 2, 3, 4, 5, child | BS_GROUPBOX},
        {"EDITTEXT 1, 2, 3, 4, 5, ES_AUTOHSCROLL", "EDIT", "", 1, 2, 3, 4, 5,
         child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {"LISTBOX 1, 2, 3, 4, 5, NOT WS_BORDER | WS_VSCROLL", "LISTBOX", "", 1, 2, 3, 4, 5,
         child | LBS_NOTIFY | WS_VSCROLL},
        {"COMBOBOX 1, 2, 3, 4, 5, CBS_DROPDOWNLIST", "COMBOBOX", "", 1, 2, 3, 4, 5,
         child | WS_TABSTOP | CBS_DROPDOWNLIST},
        {"PUSHBUTTON \"a\", 1, 2, 3, 4, 5, NOT WS_VISIBLE | NOT WS_TABSTOP | WS_DISABLED", "BUTTON",
         "a", 1, 2, 3, 4, 5, WS_CHILD | WS_DISABLED},
        {"CONTROL \"t\", 9, button, BS_AUTOCHECKBOX | 0x100, -1, -2, 3, 4", "BUTTON", "t", 9, -1,
         -2, 3, 4, child | BS_AUTOCHECKBOX | 0x100},
        {"CONTROL \"\", 2 + 3, \"ScrollBar\", (1 | 2), 1, 2, 3, 4", "SCROLLBAR", "", 5, 1, 2, 3, 4,
         child | 3},
        {"LTEXT \"say \"\"hi\"\"\\n\\x41\\t\", 1, 2, 3, 4, 5", "STATIC", "say \"hi\"\nA\t", 1, 2, 3,
         4, 5, child | SS_LEFT | WS_GROUP},
        {"LTEXT \"\xC3\xA9txe \xE2\x82\xAC\", 1, 2, 3, 4, 5", "STATIC", "\xE9txe \x80", 1, 2, 3, 4,
         5, child | SS_LEFT | WS_GROUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // The statement alone is no script, so it becomes the single control of a small dialog.
        const std::string text =
            std::string("D DIALOG 0, 0, 10, 10\nBEGIN\n  ") + c.statement + "\nEND\n";
        lxrc::Script script;
        std::string error;
        // ASSERT rather than EXPECT: after a refusal there may be no dialog or item to look at,
        // and indexing an empty vector is undefined. The first bad row therefore ends the test.
        ASSERT_TRUE(Compile(text, script, error)) << error;
        ASSERT_EQ(script.dialogs.size(), 1u);
        ASSERT_EQ(script.dialogs[0].items.size(), 1u);
        lxtest::ExpectItem(script.dialogs[0].items[0], c);
    }
}

TEST(ResourceCompiler, DialogHeadersGiveStyleCaptionAndFont) {
    struct Case {
        const char* header;
        // A dialog named by a number gets that number after a '#', also when the number comes from
        // a macro: DLG defined as 7 gives #7.
        const char* name;
        DWORD style;
        const char* caption;
        int pointSize;
        const char* face;
    };
    // Without a STYLE line a dialog is WS_POPUP | WS_BORDER | WS_SYSMENU. STYLE replaces that
    // default instead of adding to it, as the third row shows by losing the border and system
    // menu. CAPTION adds WS_CAPTION and FONT adds DS_SETFONT by themselves. With no FONT line the
    // point size is 0 and the face name is empty. DISCARDABLE is accepted and changes none of the
    // values checked.
    const Case cases[] = {
        {"D DIALOG 1, 2, 3, 4", "D", WS_POPUP | WS_BORDER | WS_SYSMENU, "", 0, ""},
        {"D DIALOG DISCARDABLE 1, 2, 3, 4\nCAPTION \"C\"", "D",
         WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION, "C", 0, ""},
        {"100 DIALOG 1, 2, 3, 4\nSTYLE WS_POPUP\nFONT 8, \"Helv\"", "#100",
         WS_POPUP | Bits(DS_SETFONT), "", 8, "Helv"},
        {"#define DLG 7\nDLG DIALOG 1, 2, 3, 4\nSTYLE WS_CHILD", "#7", WS_CHILD, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        lxrc::Script script;
        std::string error;
        // The empty body also shows that a dialog without controls is valid.
        ASSERT_TRUE(Compile(std::string(c.header) + "\nBEGIN\nEND\n", script, error)) << error;
        ASSERT_EQ(script.dialogs.size(), 1u);
        const lxrc::DialogDef& dialog = script.dialogs[0];
        EXPECT_EQ(dialog.name, c.name);
        EXPECT_EQ(dialog.style, c.style);
        EXPECT_EQ(dialog.caption, c.caption);
        EXPECT_EQ(dialog.pointSize, c.pointSize);
        EXPECT_EQ(dialog.faceName, c.face);
        // Each header has the numbers 1, 2, 3, 4, so checking the first and the last is enough to
        // notice a shifted or reversed order.
        EXPECT_EQ(dialog.x, 1);
        EXPECT_EQ(dialog.cy, 4);
    }
}

// The mark stands directly before a #define, so the directive is recognised only if the three
// bytes are dropped first. Were they kept, N would have no value and the string no id.
TEST(ResourceCompiler, AByteOrderMarkIsNoPartOfTheScript) {
    lxrc::Script script;
    std::string error;
    ASSERT_TRUE(Compile("\xEF\xBB\xBF#define N 4\nSTRINGTABLE\nBEGIN\nN \"\xC3\xB1\"\nEND\n",
                        script, error))
        << error;
    ASSERT_EQ(script.strings.size(), 1u);
    EXPECT_EQ(script.strings[0].id, 4u);
    EXPECT_EQ(script.strings[0].text, "\xF1");
    // Anywhere else it is a character out of place.
    EXPECT_FALSE(Compile("STRINGTABLE\n\xEF\xBB\xBF", script, error));
    // The mark is reported by its first byte, in hexadecimal, on the line where it stands.
    EXPECT_EQ(error, "test.rc:2: unexpected character byte 0xEF");
}

TEST(ResourceCompiler, ConditionsChooseWhatIsCompiled) {
    lxrc::Script script;
    std::string error;
    ASSERT_TRUE(
        Compile("#define A\n#ifdef A\n#define N 1\n#else\n#define N 2\n#endif\n"
                "#ifndef A\n#error never\n#endif\n#undef A\n#ifdef A\n#define N 3\n"
                "#endif\n#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\nN \"n\"\nEND\n",
                script, error))
        << error;
    ASSERT_EQ(script.strings.size(), 1u);
    EXPECT_EQ(script.strings[0].id, 1u);
}

// The names are the layer's own values: the compiler takes them from winapi.h.
TEST(ResourceCompiler, StyleNamesHaveTheLayersValues) {
    struct Case {
        const char* name;
        std::uint32_t value;
    };
    // IDOK and IDCANCEL are checked only here, because the search through winapi.h in the next
    // test looks for style prefixes alone.
    const Case cases[] = {
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_BORDER", WS_BORDER},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"DS_SETFONT", DS_SETFONT},
        {"DS_SYSMODAL", DS_SYSMODAL},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"SS_CENTER", SS_CENTER},
        {"SS_ICON", SS_ICON},
        {"LBS_NOTIFY", LBS_NOTIFY},
        {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
        {"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL},
        {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
        {"IDOK", IDOK},
        {"IDCANCEL", IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = lxrc::NamedConstant(c.name);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
    }
    // An unknown name gives no value at all rather than 0, so it cannot be mistaken for a constant
    // whose value is 0. Names are matched with their case, unlike the control classes, where
    // CONTROL accepts button for BUTTON.
    EXPECT_FALSE(lxrc::NamedConstant("WS_FOO").has_value());
    EXPECT_FALSE(lxrc::NamedConstant("ws_popup").has_value());
}

// Every style constant the layer defines is known to the compiler, with the same value, so a
// style added to the layer can be used in a script at once.
TEST(ResourceCompiler, KnowsEveryStyleOfTheLayer) {
    // C++ offers no way to list the constants of a header, so it is read as text.
    // LEXARO_SOURCE_DIR must be a string literal, since it is joined to the path by the compiler.
    std::ifstream in(LEXARO_SOURCE_DIR "/platform/winapi.h");
    std::ostringstream header;
    header << in.rdbuf();
    // The regex iterators point into this string, so it has to be a named object that outlives the
    // loop.
    const std::string text = header.str();
    // Group 1 is the name and group 2 its value, in hexadecimal or decimal with an optional u. A
    // constant defined through another name instead of a number does not match and is passed over.
    const std::regex definition(
        R"(\b((?:WS|DS|BS|ES|SS|LBS|CBS)_[A-Z0-9_]+)\s*=\s*(0x[0-9A-Fa-f]+|[0-9]+)u?\b)");
    // Counts the matches. A header that cannot be opened gives an empty text and no pass through
    // the loop, and the test would then succeed without having compared anything.
    int seen = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
        const std::string name = (*it)[1];
        // Base 0 lets stoul choose by prefix: 0x10 is read as 16 and 10 as ten.
        const auto expected = static_cast<std::uint32_t>(std::stoul((*it)[2], nullptr, 0));
        const auto value = lxrc::NamedConstant(name);
        ASSERT_TRUE(value.has_value()) << name;
        EXPECT_EQ(*value, expected) << name;
        ++seen;
    }
    EXPECT_GT(seen, 30);  // the header was found and read
}

// The tables linked into the program are those of the script as it stands.
TEST(ResourceCompiler, TheLinkedResourcesAreTheScriptsOwn) {
    // The helper Compile is not used here because it turns icon reading off, and the icons' bytes
    // are compared at the end.
    lxrc::Options options;
    options.includeDirs.push_back(LEXARO_SOURCE_DIR "/resources");
    lxrc::Script script;
    std::string error;
    ASSERT_TRUE(lxrc::CompileFile(LEXARO_SOURCE_DIR "/resources/lexaro.rc", options, script, error))
        << error;
    const lx::res::Module& module = lx::res::kProgramResources;
    // The counts are asserted before each loop because both sides are read with the same index.
    // That also makes the order part of the check: the tables must list their entries in the order
    // the compiler gives them.
    ASSERT_EQ(module.stringCount, script.strings.size());
    for (std::size_t i = 0; i < script.strings.size(); ++i) {
        EXPECT_EQ(module.strings[i].id, script.strings[i].id);
        EXPECT_EQ(module.strings[i].text, script.strings[i].text) << script.strings[i].id;
    }
    ASSERT_EQ(module.dialogCount, script.dialogs.size());
    for (std::size_t d = 0; d < script.dialogs.size(); ++d) {
        ASSERT_EQ(module.dialogs[d].itemCount, script.dialogs[d].items.size());
        for (std::size_t i = 0; i < script.dialogs[d].items.size(); ++i) {
            EXPECT_EQ(module.dialogs[d].items[i].style, script.dialogs[d].items[i].style);
            EXPECT_EQ(module.dialogs[d].items[i].text, script.dialogs[d].items[i].text);
        }
    }
    ASSERT_EQ(module.iconCount, script.icons.size());
    for (std::size_t i = 0; i < script.icons.size(); ++i) {
        // The sizes must agree before memcmp, which would otherwise read past the end of the
        // shorter image.
        ASSERT_EQ(module.icons[i].size, script.icons[i].bytes.size());
        EXPECT_EQ(
            std::memcmp(module.icons[i].data, script.icons[i].bytes.data(), module.icons[i].size),
            0);
    }
}

// The script's text holds a quote, a question mark, a backslash, byte 1 and an e with an acute
// accent. The accent arrives as two UTF-8 bytes and is emitted as the single Windows-1252 byte
// 0xE9, octal 351. An octal escape in C++ ends after three digits at most, so a digit following it
// in the text cannot become part of it, as could happen with a hexadecimal escape.
TEST(ResourceCompiler, EmittedTextsKeepEveryByte) {
    lxrc::Script script;
    std::string error;
    ASSERT_TRUE(Compile("STRINGTABLE\nBEGIN\n1 \"a\\\"?\\\\\\x01\xC3\xA9\"\nEND\n", script, error))
        << error;
    const std::string source = lxrc::EmitModule(script, "test.rc");
    // Printable ASCII stays; quote, question mark, backslash and every other byte are octal.
    EXPECT_NE(source.find("{1, \"a\\042\\077\\134\\001\\351\"}"), std::string::npos) << source;
    EXPECT_NE(source.find("const Module kProgramResources"), std::string::npos);
}

// ---- the command -------------------------------------------------------------------------

// Runs lxrc with these arguments (never through a shell); its messages go to `errors`.
int RunLxrc(const std::vector<std::string>& args, const std::string& errors) {
    // posix_spawn takes pointers to writable characters, so the vector refers to strings owned by
    // this function.
    std::vector<char*> argv;
    std::string program = LXRC_PATH;
    argv.push_back(program.data());
    // The copies are complete before the first pointer is taken and the vector does not grow
    // afterwards. Growing it could move the strings and leave argv pointing at freed memory.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    // The list of arguments has no count, so a null pointer must end it.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is redirected in the child only; the test's own error output stays as it is.
    // O_TRUNC means the file holds the messages of the latest run alone.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, LXRC_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so anything but 0 means that no child exists to
    // wait for.
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Gives the exit code, or -1 if a signal ended the program. An exit code lies between 0 and
    // 255, so -1 cannot be confused with one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a file whole, byte for byte. A file that cannot be opened gives an empty string, so a
// missing output shows up as a failed comparison.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ResourceCompilerCommand, WritesTheModuleOrNothing) {
    const lxtest::TempDir scratch("lexaro-lxrc");
    const std::string dir = scratch.path();
    const std::string out = dir + "/out.cpp";
    const std::string errors = dir + "/errors.txt";
    std::ofstream(dir + "/good.rc") << "STRINGTABLE\nBEGIN\n1 \"a\"\nEND\n";
    std::ofstream(dir + "/bad.rc") << "STRINGTABLE\nBEGIN\n1 \"a\"\n2 WS_FOO\nEND\n";

    ASSERT_EQ(RunLxrc({dir + "/good.rc", "-o", out}, errors), 0) << Slurp(errors);
    EXPECT_NE(Slurp(out).find("const Module kProgramResources"), std::string::npos);

    // A failed run reports the place and leaves the earlier output as it was.
    const std::string before = Slurp(out);
    EXPECT_EQ(RunLxrc({dir + "/bad.rc", "-o", out}, errors), 1);
    EXPECT_EQ(Slurp(errors), dir + "/bad.rc:4: expected a text in quotes but found WS_FOO\n");
    EXPECT_EQ(Slurp(out), before);
    // No file named like the output with .tmp added may stay behind after the failure.
    EXPECT_FALSE(fs::exists(out + ".tmp"));

    // Exit code 2 stands for a wrong command line, here a missing -o and then an unknown option; 1
    // stands for a script that cannot be read or compiled.
    EXPECT_EQ(RunLxrc({dir + "/good.rc"}, errors), 2);  // no output named
    EXPECT_EQ(RunLxrc({"-x", dir + "/good.rc", "-o", out}, errors), 2);
    EXPECT_EQ(RunLxrc({dir + "/missing.rc", "-o", out}, errors), 1);
    // The message has no line number, since no line was ever read.
    EXPECT_EQ(Slurp(errors), dir + "/missing.rc: cannot read the script\n");
}

// The build learns what a script read from the depfile: every included file, with make's
// escapes for a folder name holding a space.
TEST(ResourceCompilerCommand, ListsWhatTheScriptReadInADepfile) {
    const lxtest::TempDir scratch("lexaro-lxrc");
    const std::string dir = scratch.path() + "/with space";
    fs::create_directories(dir);
    std::ofstream(dir + "/ids.h") << "#define IDS_A 1\n";
    std::ofstream(dir + "/main.rc") << "#include \"ids.h\"\nSTRINGTABLE\nBEGIN\nIDS_A \"a\"\nEND\n";
    const std::string out = dir + "/out.cpp";
    const std::string errors = scratch.path() + "/errors.txt";
    ASSERT_EQ(RunLxrc({dir + "/main.rc", "-o", out, "-d", out + ".d"}, errors), 0) << Slurp(errors);
    // Make splits names at spaces, so the space needs a backslash in the target as well as in both
    // files it depends on.
    const std::string escaped = scratch.path() + "/with\\ space";
    // The whole text is compared, which fixes the order too: the output, then the script itself,
    // then what it included, each further name on a continued line.
    EXPECT_EQ(Slurp(out + ".d"),
              escaped + "/out.cpp: " + escaped + "/main.rc \\\n  " + escaped + "/ids.h\n");
}

// A script's folder is a file name of any bytes (UTF-8 or not), while an icon's name in the
// script is text, spelt in UTF-8 on disk: both kinds of name must reach the icon file.
TEST(ResourceCompilerCommand, ReadsIconsFromAFolderOfAnyName) {
    // The smallest icon directory the compiler takes: one image of one byte.
    const std::string icon(
        "\0\0\1\0\1\0"
        "\1\1\0\0\1\0\40\0"
        "\1\0\0\0\26\0\0\0"
        "x",
        23);
    const lxtest::TempDir scratch("lexaro-lxrc");
    // The first name is UTF-8 whose letters all exist in Windows-1252, the second is UTF-8 with
    // letters that do not, and the third is no valid UTF-8. Turning a folder's name into text and
    // back would lose the second or the third. The second literal is split because the d after
    // \xB3 would be read as another hexadecimal digit.
    for (const std::string folder : {"x-\xC3\xB1",
                                     "qa-\xC5\x82\xC3\xB3"
                                     "d\xC5\xBA",
                                     "raw-\xF1"}) {
        const std::string dir = scratch.path() + "/" + folder;
        fs::create_directories(dir + "/icons");
        // The icon contains zero bytes. It was built with an explicit length, and streaming a
        // std::string writes all 23 bytes instead of stopping at the first zero.
        std::ofstream(dir + "/icons/book.ico", std::ios::binary) << icon;
        // In the script this name is text, so its two bytes C3 A9 become the one byte E9 when
        // read, and must be turned back into C3 A9 to find the file. The folder in front of it
        // must not go through that conversion.
        std::ofstream(dir + "/icons/\xC3\xA9.ico", std::ios::binary) << icon;
        std::ofstream(dir + "/main.rc")
            << "A ICON \"icons/book.ico\"\nB ICON \"icons/\xC3\xA9.ico\"\n";
        const std::string out = dir + "/out.cpp";
        const std::string errors = scratch.path() + "/errors.txt";
        // EXPECT lets the remaining folders run after one fails, and the folder's name in the
        // message tells them apart.
        EXPECT_EQ(RunLxrc({dir + "/main.rc", "-o", out, "-d", out + ".d"}, errors), 0)
            << folder << ": " << Slurp(errors);
        // The depfile names the files as they are on disk.
        EXPECT_NE(Slurp(out + ".d").find(dir + "/icons/\xC3\xA9.ico"), std::string::npos) << folder;
    }
}

}  // namespace
