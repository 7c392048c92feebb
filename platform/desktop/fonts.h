// The faces behind the layer's FontIds: a sans-serif face (Liberation Sans first), the dialog
// font at 8 points and the system font at 10 points bold, both scaled for the screen's dots per
// inch. The files are the ones fontconfig named when the program was built; fontconfig is asked
// again at start only when one of them is gone.
#pragma once

#include <SDL_ttf.h>

#include <optional>
#include <string>

#include "platform/backend.h"

namespace lx::desktop {

// The file of the best match for a family and weight; empty when fontconfig finds none.
std::string FindFontFile(const char* family, bool bold);

class Fonts {
  public:
    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Opens both faces (again, at another DPI, when open); false with the reason when there is
    // no usable font.
    bool Open(int dpi, std::string* error);
    int Dpi() const { return dpi_; }
    TTF_Font* Get(FontId font) const { return font == FontId::System ? system_ : dialog_; }

    FontMetrics Metrics(FontId font) const;
    // Width and line height of Windows-1252 text.
    SIZE Measure(FontId font, const char* cp1252, int length) const;

  private:
    static FontMetrics MeasureMetrics(TTF_Font* face);

    TTF_Font* dialog_ = nullptr;
    TTF_Font* system_ = nullptr;
    mutable std::optional<FontMetrics> dialogMetrics_;
    mutable std::optional<FontMetrics> systemMetrics_;
    bool ttfStarted_ = false;
    int dpi_ = 96;
};

}  // namespace lx::desktop
