// The renderer's primitives on small surfaces: bevels, clipping, access-key underlines, word
// breaks, focus dots, and drawing commands that name nothing drawable.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/desktop/fonts.h"
#include "platform/desktop/painter.h"
#include "tests/support/render_surface.h"

namespace lx::desktop {
namespace {

class PainterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(fonts_.Open(96, &error)) << error;
    }
    void TearDown() override {
        if (surface_) {
            SDL_FreeSurface(surface_);
        }
    }
    void Draw(const DrawList& list, int width, int height) {
        if (surface_) {
            SDL_FreeSurface(surface_);
        }
        surface_ = lxtest::RenderToSurface(list, fonts_, width, height);
        ASSERT_NE(surface_, nullptr);
    }
    COLORREF At(int x, int y) const {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) +
                                                    y * surface_->pitch);
        Uint8 r, g, b;
        SDL_GetRGB(row[x], surface_->format, &r, &g, &b);
        return RGB(r, g, b);
    }
    // Pixels in the rectangle that are not the face colour.
    int Inked(const RECT& rc) const {
        int count = 0;
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = rc.left; x < rc.right; ++x) {
                count += At(x, y) != kColorFace;
            }
        }
        return count;
    }
    static DrawCommand Command(DrawKind kind, RECT rc, unsigned flags = 0,
                               COLORREF color = kColorText, std::string text = "") {
        return {kind, rc, {0, 0, 64, 64}, color, flags, FontId::Dialog, std::move(text)};
    }

    Fonts fonts_;
    SDL_Surface* surface_ = nullptr;
};

TEST_F(PainterTest, BevelsLightAndShadeTheRightEdges) {
    struct Case {
        const char* what;
        unsigned style;
        COLORREF outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    };
    const Case cases[] = {
        {"raised", kBevelRaised, kColorHighlight, kColorDarkShadow, kColorFace, kColorShadow},
        {"sunken", kBevelSunken, kColorShadow, kColorHighlight, kColorDarkShadow, kColorFace},
        {"pressed", kBevelPressed, kColorDarkShadow, kColorDarkShadow, kColorShadow, kColorFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Draw({Command(DrawKind::Bevel, {2, 2, 12, 12}, c.style)}, 16, 16);
        EXPECT_EQ(At(2, 2), c.outerTopLeft);
        EXPECT_EQ(At(11, 11), c.outerBottomRight);
        EXPECT_EQ(At(3, 3), c.innerTopLeft);
        EXPECT_EQ(At(10, 10), c.innerBottomRight);
        EXPECT_EQ(At(6, 6), kColorFace) << "the face stays";
        EXPECT_EQ(At(1, 1), kColorFace) << "nothing outside";
        EXPECT_EQ(At(12, 12), kColorFace) << "right and bottom are exclusive";
    }
}

TEST_F(PainterTest, NothingIsDrawnOutsideTheClip) {
    DrawCommand fill = Command(DrawKind::FillRect, {0, 0, 20, 20}, 0, kColorSelection);
    fill.clip = {5, 5, 10, 10};
    DrawCommand empty = Command(DrawKind::FillRect, {0, 0, 20, 20}, 0, kColorText);
    empty.clip = {12, 12, 12, 20};  // no width: nothing at all
    Draw({fill, empty}, 20, 20);
    EXPECT_EQ(At(5, 5), kColorSelection);
    EXPECT_EQ(At(9, 9), kColorSelection);
    EXPECT_EQ(At(4, 5), kColorFace);
    EXPECT_EQ(At(10, 9), kColorFace);
    EXPECT_EQ(Inked({0, 0, 20, 20}), 25);
}

TEST_F(PainterTest, AccessKeyUnderlinesOnlyItsLetter) {
    struct Case {
        const char* text;
        bool underlined;
    };
    const Case cases[] = {
        {"&Bai", true},
        {"Bai", false},
        {"A&&B", false},  // "&&" is one '&', and marks nothing
        {"Bai&", false},  // a trailing marker has no letter
    };
    const RECT rc{0, 0, 60, 20};
    // Below the baseline by the descent.
    TTF_Font* face = fonts_.Get(FontId::Dialog);
    const int underlineRow = TTF_FontAscent(face) - TTF_FontDescent(face);
    for (const Case& c : cases) {
        Draw({Command(DrawKind::Text, rc, kTextPrefix, kColorText, c.text)}, 64, 24);
        int underline = 0;
        for (int x = 0; x < 60; ++x) {
            underline += At(x, underlineRow) == kColorText;
        }
        EXPECT_EQ(underline > 2, c.underlined) << c.text << ": " << underline << " pixels";
    }
    // The underline sits under the marked letter: "B&ai" underlines a later stretch than "&Bai".
    auto firstInk = [&](const char* text) {
        Draw({Command(DrawKind::Text, rc, kTextPrefix, kColorText, text)}, 64, 24);
        for (int x = 0; x < 60; ++x) {
            if (At(x, underlineRow) == kColorText) {
                return x;
            }
        }
        return -1;
    };
    EXPECT_LT(firstInk("&Bai"), firstInk("B&ai"));
}

// The underline of a letter with a descender ("A&ginduak" in the help menu) lies below it,
// clear of its ink, at the usual and at twice the dots per inch.
TEST(PainterUnderline, ClearsTheDescender) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        Fonts fonts;
        std::string error;
        ASSERT_TRUE(fonts.Open(dpi, &error)) << error;
        const int height = fonts.Metrics(FontId::Dialog).height;
        // The lowest inked row of the text, drawn with or without its marker.
        auto lowestInk = [&](const char* text) {
            DrawCommand command{DrawKind::Text,
                                {0, 0, 20 * height, height + 4},
                                {0, 0, 0, 0},
                                kColorText,
                                kTextPrefix,
                                FontId::Dialog,
                                text};
            command.clip = command.rc;
            SDL_Surface* surface =
                lxtest::RenderToSurface({command}, fonts, 20 * height, height + 8);
            int lowest = -1;
            for (int y = 0; surface && y < surface->h; ++y) {
                const auto* row = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
                for (int x = 0; x < surface->w; ++x) {
                    Uint8 r, g, b;
                    SDL_GetRGB(row[x], surface->format, &r, &g, &b);
                    lowest = RGB(r, g, b) != kColorFace ? y : lowest;
                }
            }
            SDL_FreeSurface(surface);
            return lowest;
        };
        const int glyphs = lowestInk("Aginduak");
        const int underline = lowestInk("A&ginduak");
        EXPECT_GT(underline, glyphs) << "the underline is not below the descender";
        EXPECT_LE(underline, height + dpi / 96) << "far below the line";
    }
}

TEST_F(PainterTest, LongTextBreaksAtSpacesWhereThereIsRoomForLines) {
    const char* text = "Hiztegi elebidunen kontsulta";
    int width = fonts_.Measure(FontId::Dialog, text, 28).cx;
    int line = fonts_.Metrics(FontId::Dialog).height;
    // One line high: kept on one line (and cut by the clip); two lines high: broken.
    Draw({Command(DrawKind::Text, {0, 0, width / 2, line}, 0, kColorText, text)}, 64, 64);
    EXPECT_EQ(Inked({0, line, 64, 2 * line}), 0);
    DrawCommand tall =
        Command(DrawKind::Text, {0, 0, width / 2 + 8, 3 * line}, kTextMultiLine, kColorText, text);
    tall.clip = {0, 0, 200, 64};
    Draw({tall}, 200, 64);
    EXPECT_GT(Inked({0, line, 200, 2 * line}), 0) << "a second line";
    EXPECT_EQ(Inked({width / 2 + 8, 0, 200, 64}), 0) << "nothing past the width";
    // Single-line text (a field, a list row) is never broken, however tall its rectangle.
    tall.flags = 0;
    Draw({tall}, 200, 64);
    EXPECT_EQ(Inked({0, line, 200, 64}), 0) << "one line only";
}

// Text with line ends and other control characters in a single-line control (a pasted line,
// a tab) is one line, vertically centred as the text alone would be, exactly as wide as it
// measures (where the field puts its caret), with nothing lost after the control characters.
TEST_F(PainterTest, ControlCharactersStayOnTheOneLine) {
    const char* const cases[] = {"mendi\n", "\tetxe\r\n", "bat\nbi\nhiru", "a\rb", "\x01x\x1f"};
    const int line = fonts_.Metrics(FontId::Dialog).height;
    const RECT rc{0, 0, 150, 3 * line};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        DrawCommand command = Command(DrawKind::Text, rc, kTextVCenter, kColorText, text);
        command.clip = rc;
        Draw({command}, 160, 3 * line);
        EXPECT_EQ(Inked({0, 0, 160, line}), 0) << "nothing above the middle line";
        EXPECT_EQ(Inked({0, 2 * line, 160, 3 * line}), 0) << "nothing below it";
        int width = fonts_.Measure(FontId::Dialog, text, static_cast<int>(std::strlen(text))).cx;
        EXPECT_EQ(Inked({width + 1, 0, 160, 3 * line}), 0) << "no wider than measured";
        int lastGlyph = std::max(0, width - 8);
        EXPECT_GT(Inked({lastGlyph, line, width + 1, 2 * line}), 0)
            << "the end of the text is drawn";
    }
}

TEST_F(PainterTest, WindowsOnlyCharactersAreDrawn) {
    // The euro sign and the ellipsis exist in Windows-1252 only, above 0x7F.
    Draw({Command(DrawKind::Text, {0, 0, 40, 20}, 0, kColorText, "\x80\x85")}, 40, 20);
    EXPECT_GT(Inked({0, 0, 40, 20}), 10);
}

TEST_F(PainterTest, FocusRectangleIsDotted) {
    Draw({Command(DrawKind::FocusRect, {2, 2, 12, 8})}, 16, 16);
    EXPECT_EQ(At(2, 2), kColorText);
    EXPECT_EQ(At(3, 2), kColorFace);
    EXPECT_EQ(At(4, 2), kColorText);
    EXPECT_EQ(At(2, 3), kColorFace);
    EXPECT_EQ(At(6, 5), kColorFace) << "hollow";
    EXPECT_EQ(Inked({0, 0, 16, 16}) - Inked({2, 2, 12, 8}), 0) << "inside its rectangle";
    // On a selected row, in the selection's text colour over its fill.
    Draw({Command(DrawKind::FillRect, {0, 0, 16, 16}, 0, kColorSelection),
          Command(DrawKind::FocusRect, {2, 2, 12, 8}, 0, kColorSelectionText)},
         16, 16);
    EXPECT_EQ(At(2, 2), kColorSelectionText);
    EXPECT_EQ(At(3, 2), kColorSelection);
}

TEST_F(PainterTest, GlyphsStayInsideTheirRectangle) {
    struct Case {
        const char* what;
        DrawKind kind;
        unsigned flags;
    };
    const Case cases[] = {
        {"arrow up", DrawKind::Arrow, kArrowUp},     {"arrow down", DrawKind::Arrow, kArrowDown},
        {"arrow left", DrawKind::Arrow, kArrowLeft}, {"arrow right", DrawKind::Arrow, kArrowRight},
        {"check mark", DrawKind::CheckMark, 0},
    };
    const RECT rc{8, 8, 24, 24};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Draw({Command(c.kind, rc, c.flags)}, 32, 32);
        int inside = Inked(rc);
        EXPECT_GT(inside, 3);
        EXPECT_EQ(Inked({0, 0, 32, 32}), inside) << "ink outside its rectangle";
    }
}

TEST_F(PainterTest, AnUnknownIconDrawsNothing) {
    Draw({Command(DrawKind::Icon, {0, 0, 32, 32}, 0, kColorText, "NO_SUCH_ICON"),
          Command(DrawKind::Icon, {0, 0, 32, 32}, 0, kColorText, "")},
         32, 32);
    EXPECT_EQ(Inked({0, 0, 32, 32}), 0);
}

// A copied line keeps its line end, a table cell its tab: a one-line field draws one line,
// with a box for each control character, whatever the text holds and however tall the field.
TEST_F(PainterTest, OneLineFieldsDrawOneLineAndBoxTheControlCharacters) {
    const char* cases[] = {"mendi\n", "\tetxe\r\n", "bat\nbi\nhiru", "a\x1b[0mb", "\x7f"};
    const int lineHeight = fonts_.Metrics(FontId::Dialog).height;
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const RECT rc{2, 2, 200, 62};
        Draw({Command(DrawKind::Text, rc, kTextLeft | kTextVCenter, kColorText, text)}, 202, 64);
        int top = -1, bottom = -1;
        for (int y = rc.top; y < rc.bottom; ++y) {
            if (Inked(RECT{rc.left, y, rc.right, y + 1}) > 0) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        ASSERT_GE(top, 0);
        EXPECT_LE(bottom - top, lineHeight) << "more than one line drawn";
        // Every character has its place: nothing the font cannot draw is dropped or breaks
        // the line, and the width drawn is the width measured.
        SIZE whole = fonts_.Measure(FontId::Dialog, text, static_cast<int>(std::strlen(text)));
        std::string printable;
        for (const char* c = text; *c; ++c) {
            if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) {
                printable += *c;
            }
        }
        SIZE letters =
            fonts_.Measure(FontId::Dialog, printable.data(), static_cast<int>(printable.size()));
        EXPECT_GT(whole.cx, letters.cx);
        int right = rc.left;
        for (int x = rc.left; x < rc.right; ++x) {
            if (Inked(RECT{x, rc.top, x + 1, rc.bottom}) > 0) {
                right = x;
            }
        }
        EXPECT_NEAR(right - rc.left, whole.cx, 3);
    }
    // A static with room for lines still breaks at its line ends.
    Draw({Command(DrawKind::Text, RECT{2, 2, 200, 62}, kTextLeft | kTextMultiLine, kColorText,
                  "bat\nbi")},
         202, 64);
    EXPECT_GT(Inked(RECT{2, 2 + lineHeight, 200, 2 + 2 * lineHeight}), 0);
}

// The start opens the files named at build time; fontconfig, loaded only then, is what finds a
// face when one of them is gone.
TEST(FontLookup, FontconfigFindsBothFacesWhenAsked) {
    const std::string regular = FindFontFile("Liberation Sans", false);
    const std::string bold = FindFontFile("Liberation Sans", true);
    ASSERT_FALSE(regular.empty());
    ASSERT_FALSE(bold.empty());
    EXPECT_NE(regular, bold);
    EXPECT_TRUE(std::filesystem::is_regular_file(regular)) << regular;
    EXPECT_TRUE(std::filesystem::is_regular_file(bold)) << bold;
}

}  // namespace
}  // namespace lx::desktop
