// Where the program's DPI comes from: Xft.dpi, then GDK_SCALE, then QT_SCALE_FACTOR, then the
// screen, else 96.
#include <gtest/gtest.h>

#include "platform/desktop/display_scale.h"

#include <string>

namespace lx::desktop {
namespace {

struct Case {
    const char* resources;
    const char* gdkScale;
    const char* qtScaleFactor;
    int screenDpi;
    int expected;
};

TEST(DisplayScale, FirstUsableSourceWins) {
    const Case kCases[] = {
        // The resource comes first, whatever else is set.
        {"Xft.dpi:\t192\n", "1", "1", 96, 192},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", nullptr, nullptr, 0, 144},
        {"Xft.dpi: 120.4", nullptr, nullptr, 0, 120},
        {"  Xft.dpi  :  168  \r\n", "3", nullptr, 96, 168},
        // The last of several lines wins, as in the resource database.
        {"Xft.dpi: 96\nXft.dpi: 192\n", nullptr, nullptr, 0, 192},
        // Not the resource: others that merely contain its name, a bad or empty value.
        {"Xterm*Xft.dpi: 192\nXft.dpix: 192\n", nullptr, nullptr, 0, 96},
        {"Xft.dpi: big\n", "2", nullptr, 96, 192},
        {"Xft.dpi: 0\n", nullptr, "1.5", 96, 144},
        {"Xft.dpi: -96\nXft.dpi:\n", nullptr, nullptr, 110, 110},
        // GDK_SCALE before QT_SCALE_FACTOR; each a factor of 96 dpi.
        {"", "2", "3", 96, 192},
        {"", "0", "1.25", 96, 120},
        {"", "two", nullptr, 72, 72},
        {"", nullptr, "2x", 100, 100},
        // The screen last; nothing usable at all: 96 (RandR outputs of 0 mm).
        {"", nullptr, nullptr, 110, 110},
        {"", nullptr, nullptr, 0, 96},
        {"", nullptr, nullptr, -5, 96},
        // Kept to sensible bounds.
        {"Xft.dpi: 2000\n", nullptr, nullptr, 0, 480},
        {"Xft.dpi: 10\n", nullptr, nullptr, 0, 72},
        {"", "8", nullptr, 0, 480},
    };
    for (const Case& c : kCases) {
        int dpi = ChooseDpi({c.resources, c.gdkScale, c.qtScaleFactor, c.screenDpi});
        EXPECT_EQ(dpi, c.expected)
            << "resources \"" << c.resources << "\" GDK_SCALE "
            << (c.gdkScale ? c.gdkScale : "(unset)") << " QT_SCALE_FACTOR "
            << (c.qtScaleFactor ? c.qtScaleFactor : "(unset)") << " screen " << c.screenDpi;
    }
}

// A scale beyond what the screen holds comes down to the largest at which the window fits;
// one it holds stays as asked. Sizes round unevenly, as the fonts' do.
TEST(DisplayScale, TheWindowFitsTheScreen) {
    // The main dialog's 366 x 240 at 96 dpi (frame included), grown with some rounding.
    auto sizeAt = [](int dpi) {
        return PixelSize{366 * dpi / 96 + dpi % 3, 240 * dpi / 96 + dpi % 5};
    };
    struct FitCase {
        int dpi;
        PixelSize room;
        int expected;  // 0: the largest below the one asked for that fits
    };
    const FitCase kCases[] = {
        {96, {1600, 900}, 96},
        {192, {1600, 900}, 192},
        {480, {3840, 2160}, 480},  // a large screen holds even the ceiling
        // QT_SCALE_FACTOR=100 or Xft.dpi 1000 give the ceiling: capped.
        {480, {1024, 768}, 0},
        {480, {1600, 900}, 0},
        {480, {1920, 1080}, 0},
        {144, {400, 300}, 0},  // a small screen caps an ordinary scale too
        {96, {100, 100}, 72},  // nothing fits: the floor
    };
    auto fits = [&](int dpi, PixelSize room) {
        return sizeAt(dpi).width <= room.width && sizeAt(dpi).height <= room.height;
    };
    for (const FitCase& c : kCases) {
        const int dpi = FitDpi(c.dpi, c.room, sizeAt);
        const std::string what = std::to_string(c.dpi) + " dpi on " + std::to_string(c.room.width) +
                                 "x" + std::to_string(c.room.height);
        if (c.expected != 0) {
            EXPECT_EQ(dpi, c.expected) << what;
            continue;
        }
        EXPECT_LT(dpi, c.dpi) << what;
        EXPECT_TRUE(fits(dpi, c.room)) << what << ": " << dpi;
        EXPECT_FALSE(fits(dpi + 1, c.room)) << what << ": " << dpi << " is not the largest";
    }
}

}  // namespace
}  // namespace lx::desktop
