// The dialogs as drawn by the desktop's renderer on a plain SDL surface, no display needed:
// "LXMAIN" and "LXABOUT" must come out exactly as the reference images.
//
// After a deliberate change of the look, regenerate the references with (docs/screenshot.sh
// makes the README's screenshot from the real program):
//   LEXARO_UPDATE_REFERENCES=1 build/default/tests/desktop/desktop_pixel_test
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/fonts.h"
#include "platform/desktop/helpengine.h"
#include "platform/desktop/painter.h"
#include "platform/headless/testdriver.h"
#include "platform/resource/instance.h"
#include "resources/program_resources.h"
#include "resources/resource.h"
#include "tests/desktop/png.h"
#include "tests/support/render_surface.h"

namespace lx::desktoptest {
namespace {

const std::string kReferenceDir = LEXARO_SOURCE_DIR "/tests/desktop/reference";

// The layer lays dialogs out with the desktop's real fonts, without any window shown.
class OffscreenBackend final : public Backend {
  public:
    explicit OffscreenBackend(const desktop::Fonts& fonts) : fonts_(fonts) {}
    void WindowChanged(const TopLevelInfo&) override {}
    void WindowDestroyed(HWND) override {}
    void Invalidate(HWND) override {}
    int Dpi() override { return fonts_.Dpi(); }
    FontMetrics GetFontMetrics(FontId font) override { return fonts_.Metrics(font); }
    SIZE MeasureText(FontId font, const char* text, int length) override {
        return fonts_.Measure(font, text, length);
    }
    bool ReadClipboardText(std::string&) override { return false; }
    bool WriteClipboardText(const std::string&) override { return false; }
    void SetCursorShape(CursorShape) override {}
    void Beep() override {}
    bool WaitForInput() override { return false; }

  private:
    const desktop::Fonts& fonts_;
};

BOOL QuietDlgProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class PixelTest : public ::testing::Test {
  protected:
    explicit PixelTest(int dpi = 96) : dpi_(dpi) {}
    void SetUp() override {
        ASSERT_TRUE(fonts_.Open(dpi_, &error_)) << error_;
        driver_ = std::make_unique<test::Driver>("/tmp/lexaro-pixels/LEXARO.EXE",
                                                 "/tmp/lexaro-pixels/win");
        backend_ = std::make_unique<OffscreenBackend>(fonts_);
        SetBackend(backend_.get());
        hInst_ = RegisterInstance(&res::kProgramResources);
    }
    void TearDown() override {
        driver_.reset();
        SetBackend(nullptr);
    }

    RgbImage Draw(HWND hwnd) {
        driver_->RunUntilIdle();
        RECT rc{};
        GetClientRect(hwnd, &rc);
        RgbImage image;
        SDL_Surface* surface =
            lxtest::RenderToSurface(GetDrawList(hwnd), fonts_, rc.right, rc.bottom);
        if (!surface) {
            return image;
        }
        image.width = surface->w;
        image.height = surface->h;
        for (int y = 0; y < surface->h; ++y) {
            auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                        y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(row[x], surface->format, &r, &g, &b);
                image.rgb.insert(image.rgb.end(), {r, g, b});
            }
        }
        SDL_FreeSurface(surface);
        return image;
    }

    // Compares with the reference, or rewrites it when asked to.
    void ExpectLike(const RgbImage& actual, const std::string& name) {
        ASSERT_GT(actual.width, 0) << name;
        std::string reference = kReferenceDir + "/" + name;
        if (std::getenv("LEXARO_UPDATE_REFERENCES")) {
            ASSERT_TRUE(WritePng(reference, actual)) << reference;
            return;
        }
        RgbImage expected;
        ASSERT_TRUE(ReadPng(reference, expected)) << "no reference " << reference;
        std::string saved = std::string(LEXARO_BINARY_DIR) + "/actual-" + name;
        if (expected.width != actual.width || expected.height != actual.height) {
            WritePng(saved, actual);
            FAIL() << name << ": " << actual.width << "x" << actual.height << " drawn, "
                   << expected.width << "x" << expected.height << " expected; see " << saved;
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < actual.rgb.size(); i += 3) {
            differing += actual.rgb[i] != expected.rgb[i] ||
                         actual.rgb[i + 1] != expected.rgb[i + 1] ||
                         actual.rgb[i + 2] != expected.rgb[i + 2];
        }
        if (differing) {
            WritePng(saved, actual);
        }
        EXPECT_EQ(differing, 0u) << name << ": pixels differ; see " << saved;
    }

    // A dialog of the program's resources as first shown.
    void ExpectDialogLike(const char* dialog, const std::string& name) {
        HWND hDlg = CreateDialog(hInst_, dialog, nullptr, QuietDlgProc);
        ASSERT_NE(hDlg, nullptr) << dialog;
        ExpectLike(Draw(hDlg), name);
    }

    // The help window on a topic of the shipped help file. Its path is Windows-1252 text, so the
    // source folder (of any name) is reached through an alias, as the program reaches its own.
    void ExpectHelpWindowLike(const std::string& name) {
        const int source = ::open(LEXARO_SOURCE_DIR, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(source, 0) << LEXARO_SOURCE_DIR;
        const std::string helpFile =
            "/proc/self/fd/" + std::to_string(source) + "/platform/desktop/help/LEXARO.HLP";
        lx::help::HelpWindowEngine engine;
        engine.Call(nullptr, helpFile.c_str(), HELP_KEY,
                    reinterpret_cast<std::uintptr_t>("aginduak"));
        ::close(source);
        HWND help = driver_->FindTopLevel(lx::help::kHelpWindowTitle);
        ASSERT_NE(help, nullptr);
        ExpectLike(Draw(help), name);
        engine.Call(nullptr, "", HELP_QUIT, 0);
    }

    int dpi_;
    std::string error_;
    desktop::Fonts fonts_;
    std::unique_ptr<test::Driver> driver_;
    std::unique_ptr<OffscreenBackend> backend_;
    HINSTANCE hInst_ = nullptr;
};

void Add(HWND list, UINT msg, const char* text) {
    SendMessage(list, msg, 0, reinterpret_cast<LPARAM>(text));
}

// The main dialog after a look-up of "etxe" in a small dictionary.
void FillLikeALookUp(HWND hDlg) {
    HWND language = GetDlgItem(hDlg, IDC_LANGUAGE);
    Add(language, CB_ADDSTRING, "Ingelesa");
    SendMessage(language, CB_SETCURSEL, 0, 0);
    SetDlgItemText(hDlg, IDC_SEARCHTEXT, "etxe");
    const char* rows[] = {"etorri", "etorkizun",   "etsai",  "etxalde", "etxe", "etxebizitza",
                          "etxeko", "etxekoandre", "etxola", "eurats",  "euri"};
    for (const char* row : rows) {
        Add(GetDlgItem(hDlg, IDC_HEADWORDS), LB_ADDSTRING, row);
    }
    SendDlgItemMessage(hDlg, IDC_HEADWORDS, LB_SETCURSEL, 4, 0);
    const char* translations[] = {"house", "home", "household"};
    for (const char* t : translations) {
        Add(GetDlgItem(hDlg, IDC_TRANSLATIONS), LB_ADDSTRING, t);
    }
    SendDlgItemMessage(hDlg, IDC_TRANSLATIONS, LB_SETCURSEL, 0, 0);
    SetDlgItemText(hDlg, IDC_RESULTTEXT, "house");
    SetDlgItemText(hDlg, IDC_DICTBUTTON1, "&Ingelesa");
    SetDlgItemText(hDlg, IDC_DICTBUTTON2, "&Gaztelania");
    ShowWindow(GetDlgItem(hDlg, IDC_DICTBUTTON1), SW_SHOW);
    ShowWindow(GetDlgItem(hDlg, IDC_DICTBUTTON2), SW_SHOW);
    SetDlgItemText(hDlg, IDC_DICTLABEL, "Ingelesa");
    EnableWindow(GetDlgItem(hDlg, IDOK), TRUE);
    SetFocus(GetDlgItem(hDlg, IDC_TRANSLATIONS));
}

TEST_F(PixelTest, MainDialogAsFirstShown) {
    HWND hDlg = CreateDialog(hInst_, "LXMAIN", nullptr, QuietDlgProc);
    ASSERT_NE(hDlg, nullptr);
    ExpectLike(Draw(hDlg), "lxmain.png");
}

TEST_F(PixelTest, MainDialogAfterALookUp) {
    HWND hDlg = CreateDialog(hInst_, "LXMAIN", nullptr, QuietDlgProc);
    ASSERT_NE(hDlg, nullptr);
    FillLikeALookUp(hDlg);
    ExpectLike(Draw(hDlg), "lxmain-lookup.png");
}

// A pasted line and a tab in the single-line fields: one line each, the control characters
// as the font's boxes, nothing shifted or cut.
TEST_F(PixelTest, LineEndsInFieldsStayOnOneLine) {
    HWND hDlg = CreateDialog(hInst_, "LXMAIN", nullptr, QuietDlgProc);
    ASSERT_NE(hDlg, nullptr);
    FillLikeALookUp(hDlg);
    SetDlgItemText(hDlg, IDC_SEARCHTEXT, "mendi\n");
    SetDlgItemText(hDlg, IDC_RESULTTEXT, "\tetxe\r\nbi");
    ExpectLike(Draw(hDlg), "lxmain-line-ends.png");
}

TEST_F(PixelTest, HelpWindow) {
    ExpectHelpWindowLike("lxhelp.png");
}

TEST_F(PixelTest, AboutBox) {
    ExpectDialogLike("LXABOUT", "lxabout.png");
}

// At 192 dpi everything is twice as large: the dialog, its fonts, and the sizes of the look
// (borders, scroll bars and their arrows, the check box, the combo box's arrow, the icon).
class PixelTest2x : public PixelTest {
  protected:
    PixelTest2x() : PixelTest(192) {}
};

TEST_F(PixelTest2x, MainDialogAfterALookUp) {
    HWND hDlg = CreateDialog(hInst_, "LXMAIN", nullptr, QuietDlgProc);
    ASSERT_NE(hDlg, nullptr);
    FillLikeALookUp(hDlg);
    RgbImage image = Draw(hDlg);
    // 366x216 at 96 dpi; dialog units follow the font, whose widths round per size.
    EXPECT_NEAR(image.width, 2 * 366, 2 * 366 / 20);
    EXPECT_NEAR(image.height, 2 * 216, 2 * 216 / 20);
    ExpectLike(image, "lxmain-lookup-2x.png");
}

TEST_F(PixelTest2x, HelpWindow) {
    ExpectHelpWindowLike("lxhelp-2x.png");
}

TEST_F(PixelTest2x, AboutBox) {
    ExpectDialogLike("LXABOUT", "lxabout-2x.png");
}

}  // namespace
}  // namespace lx::desktoptest
