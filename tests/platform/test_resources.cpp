/*
 * Checks the resource tables built into the program (strings, dialogs, icons, version record)
 * against values written out here, together with the lookups and the icon decoder that read them.
 * Lookups go through an instance handle: a module is registered, the handle comes back, and
 * strings, templates and icons are then found through it. The registered instances are shared
 * state that outlives a test unless it is reset, so the fixture registers before each of its tests
 * and resets after. The decoder is also fed altered copies of an icon to show what it turns down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/resource/icon.h"
#include "platform/resource/instance.h"
#include "platform/resource/resource_data.h"
#include "platform/winapi.h"
#include "resources/program_resources.h"
#include "resources/resource.h"
#include "tests/platform/dialog_items.h"

namespace {

// Gives a style constant the type DWORD for use in an OR, whatever type its header declares; the
// value is unchanged.
constexpr DWORD Bits(DWORD bits) {
    return bits;
}
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Registers the program's module for each test and drops every instance afterwards, so hInst_ is
// good only between SetUp and TearDown. Tests outside this fixture that register a module have to
// call ResetInstances themselves.
class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override { hInst_ = lx::RegisterInstance(&lx::res::kProgramResources); }
    void TearDown() override { lx::ResetInstances(); }
    HINSTANCE hInst_ = nullptr;
};

// ---- the string table ---------------------------------------------------------------------

TEST_F(ResourcesTest, EveryStringLoadsIntoTheRoomTheProgramGivesIt) {
    struct Case {
        UINT id;
        const char* text;
        int room;  // the buffer the program loads it into
    };
    const Case cases[] = {
        {1, "&Aurkibidea", 30},
        {2, "&Sarrera", 30},
        {3, "A&ginduak", 30},
        {4, "&Erabideak", 30},
        {5, "&Mezuak", 30},
        {6, "&Laguntza sistema", 30},
        {7, "&Lexaro", 30},
        {IDS_SECTION, "Lexaro", 20},
        {IDS_KEY_ONTOP, "Gainean", 20},
        {IDS_KEY_X, "x", 20},
        {IDS_KEY_Y, "y", 20},
        {IDS_KEY_LANGUAGES, "Hizkuntzak", 20},
        {IDS_KEY_LASTLANGUAGE, "Azken hizkuntza", 20},
        {IDS_ERROR_CAPTION, "Lexaro --- Hutsa", 20},
        {IDS_ERROR_WINDOW, "Ezin dut leihoa zabaldu", 60},
        {IDS_ERROR_DICTIONARY, "Ez dut hiztegia aurkitu", 60},
        {IDS_HELPKEY_INTRO, "whatis", 20},
        {IDS_HELPKEY_COMMANDS, "aginduak", 20},
        {IDS_HELPKEY_MESSAGES, "mezuak", 20},
        {IDS_HELPKEY_USAGE, "erabideak", 20},
    };
    // Ties the table's length to this list, so a string added to the resources fails here until it
    // is listed too.
    EXPECT_EQ(lx::res::kProgramResources.stringCount, std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE("string " + std::to_string(c.id));
        char buffer[100];
        // The filler makes a missing terminator or an untouched buffer show up as a wrong text.
        std::memset(buffer, 'X', sizeof buffer);
        // The program's own room is passed, not sizeof buffer, so a text too long for it comes
        // back cut and fails the comparison. "Lexaro --- Hutsa" is 16 characters and needs 17 of
        // its 20 with the terminator.
        const int n = LoadString(hInst_, c.id, buffer, c.room);
        EXPECT_STREQ(buffer, c.text);
        // The returned count leaves out the terminator.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
}

TEST_F(ResourcesTest, LoadStringCutsToTheBufferAndKnowsWhatIsMissing) {
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    // The room includes the terminator: 5 bytes give 4 characters, "Lexa", and the return value is
    // the cut length, not the full 16.
    EXPECT_EQ(LoadString(hInst_, IDS_ERROR_CAPTION, buffer, 5), 4);
    EXPECT_STREQ(buffer, "Lexa");
    // One byte has room for the terminator alone, so the result is an empty string and a count of
    // 0.
    EXPECT_EQ(LoadString(hInst_, IDS_ERROR_CAPTION, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    // Filled again because the buffer is already empty from the call before; now the empty string
    // can only come from the failed lookup itself.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(LoadString(hInst_, 999, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // No instance, a handle that was not registered, no buffer and no room each give 0 rather than
    // a crash.
    EXPECT_EQ(LoadString(nullptr, IDS_SECTION, buffer, sizeof buffer), 0);
    EXPECT_EQ(LoadString(reinterpret_cast<HINSTANCE>(0x1234), IDS_SECTION, buffer, 8), 0);
    EXPECT_EQ(LoadString(hInst_, IDS_SECTION, nullptr, 8), 0);
    EXPECT_EQ(LoadString(hInst_, IDS_SECTION, buffer, 0), 0);
}

// ---- dialog templates ---------------------------------------------------------------------

struct ItemCase {
    // Not a unique key: three items of the About box share -1, so items are matched by position
    // and not by id.
    int id;
    const char* className;
    const char* text;
    int x, y, cx, cy;
    DWORD style;
};

// Compares items index by index, which makes their order part of the check. The count is asserted
// first because the loop would otherwise read past the shorter list; that assertion leaves only
// this function, and the calling test goes on.
void ExpectItems(const lx::res::Dialog& dialog, const std::vector<ItemCase>& expected) {
    ASSERT_EQ(dialog.itemCount, expected.size()) << dialog.name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(std::string(dialog.name) + " item " + std::to_string(i) + " id " +
                     std::to_string(expected[i].id));
        lxtest::ExpectItem(dialog.items[i], expected[i]);
    }
}

// Windows takes the tab order from the order of the items in the template, so moving a row changes
// how the keyboard walks the dialog.
TEST_F(ResourcesTest, MainDialogHasEveryControlInTabOrder) {
    const lx::res::Dialog* dialog = lx::FindDialogTemplate(hInst_, "LXMAIN");
    ASSERT_NE(dialog, nullptr);
    // Compared as a whole value, so an extra style bit fails just as a missing one does.
    EXPECT_EQ(dialog->style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                 Bits(DS_MODALFRAME) | DS_SETFONT);
    EXPECT_EQ(dialog->x, 0);
    EXPECT_EQ(dialog->y, 0);
    EXPECT_EQ(dialog->cx, 244);
    EXPECT_EQ(dialog->cy, 144);
    EXPECT_STREQ(dialog->caption, "Lexaro");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_STREQ(dialog->faceName, "Helv");

    const DWORD list = kChild | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                       LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL | WS_TABSTOP;
    const DWORD edit = kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
    // Built from WS_CHILD alone instead of kChild: without WS_VISIBLE the five dictionary buttons
    // start hidden.
    const DWORD hiddenButton = Bits(WS_CHILD) | BS_PUSHBUTTON | WS_TABSTOP;
    // WS_GROUP starts a group that runs to the next item with that style, so its place in the list
    // matters as well as its presence. For the SS_ICON item the text is the name of the icon
    // resource to draw, not a caption.
    ExpectItems(
        *dialog,
        {
            {IDC_LANGUAGE, "COMBOBOX", "", 8, 6, 76, 48, kChild | CBS_DROPDOWNLIST | WS_TABSTOP},
            {IDC_SEARCHTEXT, "EDIT", "", 8, 22, 76, 13, edit},
            {IDC_HEADWORDS, "LISTBOX", "", 8, 38, 76, 82, list},
            {IDC_DICTBUTTON1, "BUTTON", "", 96, 40, 50, 15, hiddenButton | WS_GROUP},
            {IDC_DICTBUTTON2, "BUTTON", "", 96, 56, 50, 15, hiddenButton | WS_GROUP},
            {IDC_DICTBUTTON3, "BUTTON", "", 96, 72, 50, 15, hiddenButton | WS_GROUP},
            {IDC_DICTBUTTON4, "BUTTON", "", 96, 88, 50, 15, hiddenButton},
            {IDC_DICTBUTTON5, "BUTTON", "", 96, 104, 50, 15, hiddenButton},
            {IDC_TRANSLATIONS, "LISTBOX", "", 158, 38, 76, 82, list | WS_GROUP},
            {IDC_RESULTTEXT, "EDIT", "", 158, 22, 76, 13, edit},
            {IDC_DICTLABEL, "STATIC", "", 158, 8, 76, 10, kChild | SS_CENTER | WS_GROUP},
            {-1, "STATIC", "ICON_2", 113, 18, 18, 20, kChild | SS_ICON},
            {IDOK, "BUTTON", "Bai", 20, 124, 50, 14,
             kChild | BS_DEFPUSHBUTTON | WS_DISABLED | WS_TABSTOP},
            {IDCANCEL, "BUTTON", "Ez", 96, 124, 50, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
            {IDC_HELPBUTTON, "BUTTON", "&Laguntza", 172, 124, 50, 14,
             kChild | BS_PUSHBUTTON | WS_TABSTOP},
            {IDC_ALWAYSONTOP, "BUTTON", "&Beti gainean", 93, 6, 54, 12,
             kChild | BS_AUTOCHECKBOX | WS_TABSTOP},
        });
}

TEST_F(ResourcesTest, AboutBoxUsesTheSystemFont) {
    const lx::res::Dialog* dialog = lx::FindDialogTemplate(hInst_, "LXABOUT");
    ASSERT_NE(dialog, nullptr);
    // There is no DS_SETFONT here, unlike in the main dialog, which goes with the point size of 0
    // and the empty face name expected below.
    EXPECT_EQ(dialog->style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | Bits(DS_MODALFRAME));
    EXPECT_EQ(dialog->x, 60);
    EXPECT_EQ(dialog->y, 28);
    EXPECT_EQ(dialog->cx, 148);
    EXPECT_EQ(dialog->cy, 72);
    EXPECT_STREQ(dialog->caption, "LEXARO");
    EXPECT_EQ(dialog->pointSize, 0);
    EXPECT_STREQ(dialog->faceName, "");
    ASSERT_EQ(dialog->itemCount, 4u);
    // The wording is left open: the text comes from the template itself, so the comparison below
    // tests this item's place and style, and the checks after it test the shape of the text. The
    // item count has to be asserted before items[2] is read.
    const std::string notice = dialog->items[2].text;
    ExpectItems(*dialog,
                {
                    {-1, "STATIC", "Lexaro 1.00", 48, 12, 52, 9, kChild | SS_CENTER | WS_GROUP},
                    {-1, "STATIC", "ICON_1", 8, 8, 16, 16, kChild | SS_ICON},
                    {-1, "STATIC", notice.c_str(), 6, 28, 136, 18, kChild | SS_CENTER | WS_GROUP},
                    {IDOK, "BUTTON", "Bai", 54, 52, 40, 14, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
                });
    // Two lines, each within the control's width: an average character is 4 dialog units
    // wide, so no line wraps into a third that the 18 units (two lines of 8) cannot show.
    ASSERT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
    // The count above guarantees exactly one line break, so find succeeds and the two substrings
    // cover the whole text.
    const std::size_t lineBreak = notice.find('\n');
    for (const std::string& line : {notice.substr(0, lineBreak), notice.substr(lineBreak + 1)}) {
        EXPECT_FALSE(line.empty());
        // With a control 136 units wide this allows 136 / 4 = 34 characters a line.
        EXPECT_LE(static_cast<int>(line.size()) * 4, dialog->items[2].cx) << line;
    }
}

TEST_F(ResourcesTest, TemplatesAreFoundByNameIgnoringCase) {
    const lx::res::Dialog* main = lx::FindDialogTemplate(hInst_, "LXMAIN");
    // Compares pointers: both spellings must lead to the same template object, not to an equal
    // copy.
    EXPECT_EQ(lx::FindDialogTemplate(hInst_, "lxmain"), main);
    EXPECT_EQ(lx::FindDialogTemplate(hInst_, "LxAbout"), lx::FindDialogTemplate(hInst_, "LXABOUT"));
    // The whole name has to match, not just its beginning. MAKEINTRESOURCE(1) is a number carried
    // in a pointer, so the lookup must recognise it before treating it as text.
    EXPECT_EQ(lx::FindDialogTemplate(hInst_, "LXMAINX"), nullptr);
    EXPECT_EQ(lx::FindDialogTemplate(hInst_, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(lx::FindDialogTemplate(hInst_, nullptr), nullptr);
    EXPECT_EQ(lx::FindDialogTemplate(nullptr, "LXMAIN"), nullptr);
}

// A template compiled from a numeric name is found by that number.
TEST(ResourceNames, NumericNamesMatchTheirId) {
    const lx::res::Dialog dialogs[] = {{"#100", 0, 0, 0, 10, 10, "", 0, "", nullptr, 0},
                                       {"NAMED", 0, 0, 0, 10, 10, "", 0, "", nullptr, 0}};
    // A module with two dialogs and nothing else. Registration keeps the pointer, as
    // InstanceResources shows by handing the same one back, so this module and its array must
    // outlive their registration.
    const lx::res::Module module = {nullptr, 0, dialogs, 2, nullptr, 0, nullptr};
    HINSTANCE hInst = lx::RegisterInstance(&module);
    EXPECT_EQ(lx::FindDialogTemplate(hInst, MAKEINTRESOURCE(100)), &dialogs[0]);
    EXPECT_EQ(lx::FindDialogTemplate(hInst, "#100"), &dialogs[0]);
    // The number is compared in full: 10 does not match "#100", though its digits begin the same
    // way.
    EXPECT_EQ(lx::FindDialogTemplate(hInst, MAKEINTRESOURCE(10)), nullptr);
    EXPECT_EQ(lx::FindDialogTemplate(hInst, "named"), &dialogs[1]);
    // A second module has its own handle and its own resources.
    HINSTANCE hProgram = lx::RegisterInstance(&lx::res::kProgramResources);
    EXPECT_NE(hProgram, hInst);
    EXPECT_EQ(lx::FindDialogTemplate(hProgram, MAKEINTRESOURCE(100)), nullptr);
    EXPECT_EQ(lx::FindDialogTemplate(hInst, "LXMAIN"), nullptr);
    // No fixture does this here, and without it the registry would still point at the local module
    // after the test returns. The checks above are all EXPECT, so a failing one does not skip this
    // call.
    lx::ResetInstances();
}

TEST_F(ResourcesTest, InstancesAreDistinctFromStrayValues) {
    // Registering a module again gives back its existing handle instead of a second one.
    EXPECT_EQ(lx::RegisterInstance(&lx::res::kProgramResources), hInst_);
    EXPECT_EQ(lx::RegisterInstance(nullptr), nullptr);
    EXPECT_EQ(lx::InstanceResources(hInst_), &lx::res::kProgramResources);
    for (std::uintptr_t stray : {0u, 1u, 2u, 0x3FFFu, 0x4001u}) {
        EXPECT_EQ(lx::InstanceResources(reinterpret_cast<HINSTANCE>(stray)), nullptr) << stray;
    }
    // A handle stops resolving once the instances are reset. TearDown resets again after this, so
    // a repeated reset has to be harmless.
    lx::ResetInstances();
    EXPECT_EQ(lx::InstanceResources(hInst_), nullptr);
}

// ---- icons --------------------------------------------------------------------------------

// The place and length of an icon file's 32 x 32 bitmap, from its directory (the program's
// icon holds a 16 x 16 image too).
struct BitmapPlace {
    // Zero doubles as "not found": a file starts with its directory, so no image can have that
    // offset.
    std::size_t offset = 0;
    std::size_t size = 0;
};
// Walks the icon directory: a 6-byte header with the image count at byte 4, then 16-byte entries
// with width and height in bytes 0 and 1, the size at 8 and the offset at 12. It takes no length,
// so the data must hold a complete directory. The first 32 x 32 entry wins.
BitmapPlace Bitmap32(const unsigned char* data) {
    // Reads a little-endian number: 26 01 00 00 in hex gives 0x126, or 294. The top byte is
    // widened before its shift, since shifting it by 24 as an int could reach the sign bit.
    const auto read32 = [](const unsigned char* p) {
        return static_cast<std::size_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
               (static_cast<std::size_t>(p[3]) << 24);
    };
    const std::size_t count = data[4] | (data[5] << 8);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* entry = data + 6 + 16 * i;
        if (entry[0] == 32 && entry[1] == 32) {
            return {read32(entry + 12), read32(entry + 8)};
        }
    }
    return {};
}

TEST_F(ResourcesTest, IconsAre32By32In16ColoursWithTransparency) {
    for (const char* name : {"ICON_1", "ICON_2"}) {
        SCOPED_TRACE(name);
        const lx::res::Icon* icon = lx::FindIcon(hInst_, name);
        ASSERT_NE(icon, nullptr);
        // 6 bytes of header, 16 for one directory entry and 40 for the bitmap header make 62; this
        // also covers the fixed indexes read next.
        ASSERT_GT(icon->size, 62u);
        // Bytes 6 to 8 belong to the first directory entry, so the 32 x 32 image has to come first
        // in the file.
        EXPECT_EQ(icon->data[6], 32);  // directory: width
        EXPECT_EQ(icon->data[7], 32);  // height
        EXPECT_EQ(icon->data[8], 16);  // colours
        const BitmapPlace bitmap = Bitmap32(icon->data);
        ASSERT_NE(bitmap.offset, 0u) << "no 32 x 32 image";
        EXPECT_EQ(icon->data[bitmap.offset + 14], 4);  // bitmap: 4 bits a pixel
        lx::IconImage image;
        ASSERT_TRUE(lx::DecodeIcon(*icon, image));
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
        int clear = 0;
        // Pixels are four bytes each with alpha last, so starting at 3 and stepping by 4 visits
        // the alphas only.
        for (std::size_t p = 3; p < image.rgba.size(); p += 4) {
            clear += image.rgba[p] == 0;
        }
        EXPECT_GT(clear, 50);
        // Of 1024 pixels fewer than 824 may be clear, so at least 201 are drawn; together with the
        // lower bound this rules out both a blank and a solid image.
        EXPECT_LT(clear, 32 * 32 - 200);
        EXPECT_EQ(image.rgba[3], 0) << "the top-left corner is transparent";
    }
}

TEST(StandardIcons, EveryOneDecodesWithTransparency) {
    ASSERT_EQ(lx::kStandardIconCount, 5u);
    for (std::size_t i = 0; i < lx::kStandardIconCount; ++i) {
        const lx::res::Icon& icon = lx::kStandardIcons[i];
        SCOPED_TRACE(icon.name);
        // The order of the table is part of the contract: entry i must carry the id 32512 + i,
        // giving names from "#32512" to "#32516".
        const std::string id = std::to_string(32512 + i);
        EXPECT_EQ(std::string(icon.name), "#" + id);
        lx::IconImage image;
        ASSERT_TRUE(lx::DecodeIcon(icon, image));
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.rgba[3], 0) << "the top-left corner is transparent";
        EXPECT_EQ(image.rgba[(16 * 32 + 16) * 4 + 3], 255) << "the middle is not";
        // A null instance selects the standard icons, so no module has to be registered for this
        // test.
        HICON hIcon = LoadIcon(nullptr, MAKEINTRESOURCE(static_cast<WORD>(32512 + i)));
        EXPECT_EQ(lx::IconResource(hIcon), &icon);
    }
}

// The arrow points right: its tip, at the right, is one narrow column near the middle, and
// its head is taller than its shaft.
TEST_F(ResourcesTest, TheSecondIconIsAnArrowPointingRight) {
    lx::IconImage image;
    ASSERT_TRUE(lx::DecodeIcon(*lx::FindIcon(hInst_, "ICON_2"), image));
    // Counts the pixels of column x that are not fully clear and reports the first and last such
    // row. An empty column returns 0 and leaves top at 32 and bottom at -1.
    auto opaqueRows = [&](int x, int& top, int& bottom) {
        int count = 0;
        top = 32, bottom = -1;
        for (int y = 0; y < 32; ++y) {
            if (image.rgba[(y * 32 + x) * 4 + 3] != 0) {
                ++count, top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        return count;
    };
    int rightmost = -1;
    // Runs through all the columns without stopping, so the last one with a drawn pixel remains.
    // The assertion after it also keeps the -1 of a blank image from being used as a column.
    for (int x = 0; x < 32; ++x) {
        int top = 0;
        int bottom = 0;
        if (opaqueRows(x, top, bottom) > 0) {
            rightmost = x;
        }
    }
    ASSERT_GT(rightmost, 24);
    int top = 0;
    int bottom = 0;
    EXPECT_LE(opaqueRows(rightmost, top, bottom), 3);
    EXPECT_GE(top, 13);
    EXPECT_LE(bottom, 18);
    // Column 6 is taken to cross the shaft, and the column ten left of the tip to cross the head.
    // As the tip is at column 25 or later, the second is at least 15. A shaft 6 rows high needs a
    // head of 13 or more.
    const int shaft = opaqueRows(6, top, bottom);
    const int head = opaqueRows(rightmost - 10, top, bottom);
    EXPECT_GT(head, 2 * shaft);
}

TEST_F(ResourcesTest, LoadIconGivesOneHandlePerIcon) {
    HICON book = LoadIcon(hInst_, "ICON_1");
    HICON arrow = LoadIcon(hInst_, "icon_2");
    ASSERT_NE(book, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(book, arrow);
    // Loading the same icon again returns the same handle, so handles can be compared to tell
    // icons apart.
    EXPECT_EQ(LoadIcon(hInst_, "ICON_1"), book);
    EXPECT_EQ(lx::IconName(book), "ICON_1");
    EXPECT_EQ(lx::IconResource(arrow), lx::FindIcon(hInst_, "ICON_2"));
    // This search takes no handle: it finds the program's icons by name in any case and, as shown
    // further down, the standard ones by their "#" names.
    EXPECT_EQ(lx::FindIconInAnyInstance("Icon_1"), lx::FindIcon(hInst_, "ICON_1"));
    EXPECT_EQ(lx::FindIconInAnyInstance("ICON_3"), nullptr);

    HICON standard = LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(lx::IconName(standard), "#32512");
    HICON exclamation = LoadIcon(nullptr, IDI_EXCLAMATION);
    EXPECT_NE(exclamation, standard);
    EXPECT_EQ(lx::IconName(exclamation), "#32515");
    // Message boxes draw the exclamation icon by its name.
    EXPECT_EQ(lx::FindIconInAnyInstance("#32515"), lx::IconResource(exclamation));

    EXPECT_EQ(LoadIcon(hInst_, "ICON_3"), nullptr);
    // A null instance reaches the standard icons only; it does not fall back to the program's,
    // even though that module is registered.
    EXPECT_EQ(LoadIcon(nullptr, "ICON_1"), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(7)), nullptr);
    EXPECT_EQ(LoadIcon(hInst_, nullptr), nullptr);
    EXPECT_EQ(lx::IconName(reinterpret_cast<HICON>(0x5)), "");
    EXPECT_EQ(lx::IconResource(nullptr), nullptr);
}

// A damaged icon is refused, never read past its end.
TEST_F(ResourcesTest, DamagedIconsAreRefused) {
    const lx::res::Icon* icon = lx::FindIcon(hInst_, "ICON_1");
    ASSERT_NE(icon, nullptr);
    // An untouched copy to start from, so that each case below differs from a good icon in one way
    // only.
    const std::vector<unsigned char> good(icon->data, icon->data + icon->size);
    const BitmapPlace bitmap = Bitmap32(icon->data);
    const std::size_t at = bitmap.offset;
    // The offsets in the table are counted from this place, so it must be known to be found before
    // they are built.
    ASSERT_NE(at, 0u);
    // Describes one kind of damage: either the file is cut to keep bytes, and at and value are
    // ignored, or the single byte at the given place is replaced.
    struct Case {
        const char* what;
        std::size_t at;  // byte to set
        unsigned char value;
        std::size_t keep;  // bytes kept (0: all)
    };
    // Offsets from 6 fall in the first directory entry: + 15 and + 11 are the top bytes of its
    // offset and size, so 0x7F makes them huge. Offsets from at fall in the bitmap header: width
    // at 4, height at 8, planes at 12, bits at 14, compression at 16, colours at 32. The height
    // covers picture and mask, 64 for 32 rows, hence the odd 63. Setting the second width byte to
    // 0x10 turns 32 into 4128. The mask comes last, so dropping the image's final byte cuts it.
    const Case cases[] = {
        {"cut inside the directory", 0, 0, 10},
        {"cut inside the bitmap", 0, 0, 200},
        {"cut inside the mask", 0, 0, at + bitmap.size - 1},
        {"not an icon (cursor type)", 2, 2, 0},
        {"no images", 4, 0, 0},
        {"image offset beyond the file", 6 + 15, 0x7F, 0},
        {"image size beyond the file", 6 + 11, 0x7F, 0},
        {"three bits a pixel", at + 14, 3, 0},
        {"eight bits a pixel, more than the image holds", at + 14, 8, 0},
        {"zero width", at + 4, 0, 0},
        {"compressed", at + 16, 1, 0},
        {"two planes", at + 12, 2, 0},
        {"odd double height", at + 8, 63, 0},
        {"too wide", at + 5, 0x10, 0},
        {"more colours than 4 bits hold", at + 32, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = good;
        if (c.keep != 0) {
            bytes.resize(c.keep);
        } else {
            bytes[c.at] = c.value;
        }
        lx::IconImage image;
        EXPECT_FALSE(lx::DecodeIconFile(bytes.data(), bytes.size(), image));
    }
    // A palette of two colours with pixels that use colour 9.
    std::vector<unsigned char> bytes = good;
    // Only colours 0 and 1 are then valid, so the decoder has to check each pixel's index against
    // the palette's real length and not against 16.
    bytes[at + 32] = 2;
    lx::IconImage image;
    EXPECT_FALSE(lx::DecodeIconFile(bytes.data(), bytes.size(), image));
    EXPECT_FALSE(lx::DecodeIconFile(nullptr, 0, image));
    // The undamaged bytes still decode, which shows that the refusals above come from the damage
    // and not from the icon itself.
    EXPECT_TRUE(lx::DecodeIconFile(good.data(), good.size(), image));
}

// ---- the version record -------------------------------------------------------------------

TEST_F(ResourcesTest, VersionRecordDescribesThePreRelease) {
    const lx::res::Version* version = lx::res::kProgramResources.version;
    ASSERT_NE(version, nullptr);
    // Expects 1, 0, 0, 1 in both versions: the first and last parts are 1 and the middle two 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(version->fileVersion[i], (i == 0 || i == 3) ? 1 : 0) << i;
        EXPECT_EQ(version->productVersion[i], version->fileVersion[i]) << i;
    }
    EXPECT_EQ(version->fileFlags, 0x2u);  // pre-release
    EXPECT_EQ(version->fileOS, 0x1u);     // 16-bit Windows
    EXPECT_EQ(version->fileType, 0x1u);   // application
    EXPECT_STREQ(version->block, "040904E4");
    struct Case {
        const char* key;
        const char* value;  // nullptr: ours to word, only present
    };
    const Case cases[] = {
        {"CompanyName", nullptr},    {"FileDescription", "Windows utility file"},
        {"FileVersion", "1.00"},     {"InternalName", "LEXARO"},
        {"LegalCopyright", nullptr}, {"OriginalFilename", "LEXARO.EXE"},
        {"ProductName", "Lexaro"},   {"ProductVersion", "1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const lx::res::VersionString* found = nullptr;
        // Looks the string up by key, so the order of the record's strings is free and further
        // strings would not fail the test.
        for (std::size_t i = 0; i < version->stringCount; ++i) {
            if (std::strcmp(version->strings[i].key, c.key) == 0) {
                found = &version->strings[i];
            }
        }
        ASSERT_NE(found, nullptr);
        if (c.value != nullptr) {
            EXPECT_STREQ(found->value, c.value);
        } else {
            EXPECT_GT(std::strlen(found->value), 0u);
        }
    }
}

}  // namespace
