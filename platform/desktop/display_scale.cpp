// Choosing the scale: the resource database, the toolkits' variables, the screen.
#include "platform/desktop/display_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace lx::desktop {
namespace {

constexpr int kBaseDpi = 96;
constexpr int kMinDpi = 72;
constexpr int kMaxDpi = 480;

// A positive decimal number filling the whole text (surrounding blanks allowed); 0 otherwise.
double PositiveNumber(std::string_view text) {
    std::string s(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value) || value <= 0) {
        return 0;
    }
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    return *end == '\0' ? value : 0;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The value of "Xft.dpi:" in the resource text, one "name: value" per line; the last wins,
// as in the resource database.
double ResourceDpi(std::string_view resources) {
    double dpi = 0;
    while (!resources.empty()) {
        std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") {
            continue;
        }
        double value = PositiveNumber(Trimmed(line.substr(colon + 1)));
        if (value > 0) {
            dpi = value;
        }
    }
    return dpi;
}

double Factor(const char* variable) {
    return variable ? PositiveNumber(variable) : 0;
}

int Bounded(double dpi) {
    long rounded = std::lround(dpi);
    return rounded < kMinDpi ? kMinDpi : rounded > kMaxDpi ? kMaxDpi : static_cast<int>(rounded);
}

}  // namespace

int ChooseDpi(const ScaleSources& sources) {
    if (double dpi = ResourceDpi(sources.resources); dpi > 0) {
        return Bounded(dpi);
    }
    if (double factor = Factor(sources.gdkScale); factor > 0) {
        return Bounded(kBaseDpi * factor);
    }
    if (double factor = Factor(sources.qtScaleFactor); factor > 0) {
        return Bounded(kBaseDpi * factor);
    }
    if (sources.screenDpi > 0) {
        return Bounded(sources.screenDpi);
    }
    return kBaseDpi;
}

int FitDpi(int dpi, PixelSize room, const std::function<PixelSize(int dpi)>& sizeAt) {
    auto fits = [&](int d) {
        PixelSize size = sizeAt(d);
        return size.width <= room.width && size.height <= room.height;
    };
    if (fits(dpi)) {
        return dpi;
    }
    // Sizes grow about in proportion to the dots per inch: from the proportional guess, a few
    // steps either way find the largest that fits despite the fonts' rounding.
    PixelSize size = sizeAt(dpi);
    double ratio = std::min(static_cast<double>(room.width) / std::max(1, size.width),
                            static_cast<double>(room.height) / std::max(1, size.height));
    int fitted = std::clamp(static_cast<int>(dpi * ratio), kMinDpi, dpi - 1);
    while (fitted > kMinDpi && !fits(fitted)) {
        --fitted;
    }
    while (fitted + 1 < dpi && fits(fitted + 1)) {
        ++fitted;
    }
    return fitted;
}

int DisplayDpi(std::string_view resources, int screenDpi) {
    return ChooseDpi(
        {resources, std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR"), screenDpi});
}

}  // namespace lx::desktop
