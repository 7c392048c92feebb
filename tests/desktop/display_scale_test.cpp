// Where the program's DPI comes from: Xft.dpi, then GDK_SCALE, then QT_SCALE_FACTOR, then the
// screen, else 96.
#include <gtest/gtest.h>

#include "platform/desktop/display_scale.h"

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

}  // namespace
}  // namespace lx::desktop
