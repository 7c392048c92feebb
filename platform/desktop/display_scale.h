// The dots per inch the program draws at, chosen the way desktop programs choose it: the
// user's Xft.dpi resource first, then GDK_SCALE, then QT_SCALE_FACTOR (each a factor of 96 dpi),
// then the screen's own DPI, else 96.
#pragma once

#include <functional>
#include <string_view>

namespace lx::desktop {

struct ScaleSources {
    std::string_view resources;  // the display's resource database (RESOURCE_MANAGER) text
    const char* gdkScale;        // $GDK_SCALE, null when unset
    const char* qtScaleFactor;   // $QT_SCALE_FACTOR, null when unset
    int screenDpi;               // what the screen reports; 0 when it reports nothing usable
};

// The first usable source wins; a value that does not parse, or is not positive, is skipped.
// The result is kept between 72 and 480.
int ChooseDpi(const ScaleSources& sources);

// ChooseDpi over the display's resource text and the environment, with the given screen DPI.
int DisplayDpi(std::string_view resources, int screenDpi);

struct PixelSize {
    int width, height;
};
// The largest dots per inch, up to `dpi`, at which a window of the size `sizeAt` gives for it
// fits in `room` (the screen's usable area, less the window manager's frame): a scale asked
// for beyond what the screen holds would put the window partly off it. 72 when none fits.
int FitDpi(int dpi, PixelSize room, const std::function<PixelSize(int dpi)>& sizeAt);

}  // namespace lx::desktop
