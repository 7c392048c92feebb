#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/exchange/clipboard.h"
#include "platform/exchange/globalmem.h"
#include "platform/headless/testdriver.h"
#include "platform/winapi.h"

namespace {

// A backend that only carries clipboard text, and counts what reached it.
class ClipboardBackend : public lx::Backend {
  public:
    std::optional<std::string> text;
    int reads = 0;
    int writes = 0;

    void WindowChanged(const lx::TopLevelInfo&) override {}
    void WindowDestroyed(HWND) override {}
    void Invalidate(HWND) override {}
    lx::FontMetrics GetFontMetrics(lx::FontId) override { return {6, 13, 10}; }
    SIZE MeasureText(lx::FontId, const char*, int length) override { return {6 * length, 13}; }
    bool ReadClipboardText(std::string& out) override {
        ++reads;
        if (!text) {
            return false;
        }
        out = *text;
        return true;
    }
    bool WriteClipboardText(const std::string& in) override {
        ++writes;
        text = in;
        return true;
    }
    void SetCursorShape(lx::CursorShape) override {}
    void Beep() override {}
    bool WaitForInput() override { return false; }
};

class ClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = &lx::CurrentBackend();
        lx::SetBackend(&backend_);
        lx::ResetClipboard();
    }
    void TearDown() override {
        lx::ResetClipboard();
        lx::SetBackend(previous_);
    }

    // What the program does on "Bai".
    static bool PutText(const char* text) {
        if (!OpenClipboard(nullptr)) {
            return false;
        }
        HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::strlen(text) + 1);
        if (hMem != nullptr) {
            std::strcpy(static_cast<char*>(GlobalLock(hMem)), text);
            GlobalUnlock(hMem);
            EmptyClipboard();
            SetClipboardData(CF_TEXT, hMem);
        }
        CloseClipboard();
        return hMem != nullptr;
    }
    // What the program does at start: the text, or nullopt when there is none.
    static std::optional<std::string> TakeText() {
        if (!OpenClipboard(nullptr)) {
            return std::nullopt;
        }
        std::optional<std::string> result;
        if (IsClipboardFormatAvailable(CF_TEXT)) {
            HGLOBAL hMem = GetClipboardData(CF_TEXT);
            const char* data = static_cast<const char*>(GlobalLock(hMem));
            if (data != nullptr) {
                result = std::string(data);
                GlobalUnlock(hMem);
            }
        }
        CloseClipboard();
        return result;
    }

    ClipboardBackend backend_;
    lx::Backend* previous_ = nullptr;
};

TEST_F(ClipboardTest, TextRoundTripsThroughGlobalMemory) {
    const char* texts[] = {"etxe", "", "\xE9txe \x80 100", "a b,c"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(PutText(text));
        ASSERT_TRUE(backend_.text.has_value());
        EXPECT_EQ(*backend_.text, text);
        EXPECT_EQ(TakeText(), std::optional<std::string>(text));
    }
}

TEST_F(ClipboardTest, OtherProgramsTextArrivesUpToItsFirstNul) {
    struct Case {
        std::optional<std::string> onClipboard;
        std::optional<std::string> seen;
    };
    const Case cases[] = {
        {std::string("hitza"), std::string("hitza")},
        {std::string("bat\0bi", 6), std::string("bat")},
        {std::string(300, 'a'), std::string(300, 'a')},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        backend_.text = c.onClipboard;
        EXPECT_EQ(TakeText(), c.seen) << (c.onClipboard ? *c.onClipboard : "(none)");
    }
}

// Within one opening the program sees one text, however often it asks, and the backend is
// asked once.
TEST_F(ClipboardTest, OneOpeningSeesOneText) {
    backend_.text = "lehena";
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    backend_.text = "bigarrena";  // another program copies meanwhile
    HGLOBAL hText = GetClipboardData(CF_TEXT);
    EXPECT_EQ(GetClipboardData(CF_TEXT), hText);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(hText)), "lehena");
    GlobalUnlock(hText);
    EXPECT_EQ(backend_.reads, 1);
    CloseClipboard();
    EXPECT_EQ(GlobalSize(hText), 0u);  // the clipboard's own block is gone with the opening
    EXPECT_EQ(TakeText(), std::optional<std::string>("bigarrena"));
}

TEST_F(ClipboardTest, OnlyOneOpenerAtATime) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, CallsOnAClosedClipboardFailAndTheCallerKeepsItsBlock) {
    backend_.text = "hitza";
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(SetClipboardData(CF_TEXT, hMem), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(hMem), 4u);  // still the caller's
    EXPECT_EQ(GlobalFree(hMem), nullptr);
    EXPECT_EQ(backend_.writes, 0);
}

TEST_F(ClipboardTest, OpeningAndClosingAloneLeavesTheClipboardAlone) {
    backend_.text = "hitza";
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(backend_.writes, 0);
    EXPECT_EQ(backend_.text, std::optional<std::string>("hitza"));
}

TEST_F(ClipboardTest, AnEmptiedClipboardHoldsNothingUntilSet) {
    backend_.text = "hitza";
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    HGLOBAL hMem = lx::GlobalFromText("berria");
    EXPECT_EQ(SetClipboardData(CF_TEXT, hMem), hMem);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), hMem);
    EXPECT_EQ(backend_.writes, 0);  // nothing leaves before the clipboard is closed
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(backend_.text, std::optional<std::string>("berria"));
    EXPECT_EQ(GlobalSize(hMem), 0u);  // the clipboard freed the block it took
}

TEST_F(ClipboardTest, ABlockWithoutNulIsWrittenToItsEnd) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(hMem), "abcd", 4);
    GlobalUnlock(hMem);
    SetClipboardData(CF_TEXT, hMem);
    CloseClipboard();
    EXPECT_EQ(backend_.text, std::optional<std::string>("abcd"));
}

TEST_F(ClipboardTest, RefusesOtherFormatsAndBadBlocks) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL hMem = lx::GlobalFromText("x");
    EXPECT_EQ(SetClipboardData(2, hMem), nullptr);
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    EXPECT_EQ(SetClipboardData(CF_TEXT, reinterpret_cast<HGLOBAL>(0x1234)), nullptr);
    EXPECT_EQ(GetClipboardData(2), nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(2));
    CloseClipboard();
    EXPECT_EQ(backend_.writes, 0);
    EXPECT_EQ(GlobalFree(hMem), nullptr);
}

// The same round trip through the headless backend, as other programs see the clipboard.
TEST(HeadlessClipboard, TextGoesBothWays) {
    lx::test::Driver driver("/tmp/LEXARO.EXE", "/tmp");
    driver.SetClipboard("etxe \xE9");
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    HGLOBAL hText = GetClipboardData(CF_TEXT);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(hText)), "etxe \xE9");
    GlobalUnlock(hText);
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 6);
    std::strcpy(static_cast<char*>(GlobalLock(hMem)), "house");
    GlobalUnlock(hMem);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, hMem);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(driver.HasClipboardText());
    EXPECT_EQ(driver.Clipboard(), "house");

    driver.ClearClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
}

// ---- global memory ------------------------------------------------------------------------

TEST(GlobalMemory, BlocksAreZeroFilledAndCountTheirLocks) {
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 81);
    ASSERT_NE(hMem, nullptr);
    EXPECT_EQ(GlobalSize(hMem), 81u);
    char* first = static_cast<char*>(GlobalLock(hMem));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 81; ++i) {
        ASSERT_EQ(first[i], 0) << "byte " << i;
    }
    char* second = static_cast<char*>(GlobalLock(hMem));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(GlobalUnlock(hMem));   // still locked once
    EXPECT_FALSE(GlobalUnlock(hMem));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(hMem));  // nothing to unlock
    EXPECT_EQ(GlobalFree(hMem), nullptr);
}

TEST(GlobalMemory, BadAndStaleHandlesAreRefused) {
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(hMem), nullptr);
    HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE, 8);  // never takes the freed handle's place
    EXPECT_NE(fresh, hMem);
    const HGLOBAL bad[] = {nullptr, hMem, reinterpret_cast<HGLOBAL>(1),
                           reinterpret_cast<HGLOBAL>(~std::uintptr_t{0})};
    for (HGLOBAL h : bad) {
        SCOPED_TRACE(h);
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_FALSE(GlobalUnlock(h));
        EXPECT_EQ(GlobalSize(h), 0u);
        EXPECT_EQ(GlobalFree(h), h);  // failure returns the handle
    }
    EXPECT_EQ(GlobalFree(fresh), nullptr);
}

TEST(GlobalMemory, AnEmptyBlockCanStillBeLocked) {
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(hMem, nullptr);
    EXPECT_EQ(GlobalSize(hMem), 0u);
    EXPECT_NE(GlobalLock(hMem), nullptr);
    GlobalUnlock(hMem);
    GlobalFree(hMem);
}

}  // namespace
