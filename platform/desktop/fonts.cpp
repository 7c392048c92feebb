// Font lookup and metrics.
#include "platform/desktop/fonts.h"

#include <fontconfig/fontconfig.h>

#include <string_view>

#include "platform/cp1252.h"

namespace lx::desktop {

std::string FindFontFile(const char* family, bool bold) {
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_WEIGHT,
                                        FcTypeInteger, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR,
                                        FC_SLANT, FcTypeInteger, FC_SLANT_ROMAN, nullptr);
    if (!pattern) {
        return {};
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

namespace {

// The face from the file found when the program was built; fontconfig, which reads its whole
// configuration and cache first, is asked only when that file is gone or unusable.
TTF_Font* OpenFace(const char* builtIn, bool bold, int points, int dpi) {
    const auto dpiU = static_cast<unsigned>(dpi);
    if (builtIn[0] != '\0') {
        if (TTF_Font* face = TTF_OpenFontDPI(builtIn, points, dpiU, dpiU)) {
            return face;
        }
    }
    const std::string file = FindFontFile("Liberation Sans", bold);
    return file.empty() ? nullptr : TTF_OpenFontDPI(file.c_str(), points, dpiU, dpiU);
}

}  // namespace

Fonts::~Fonts() {
    if (dialog_) {
        TTF_CloseFont(dialog_);
    }
    if (system_) {
        TTF_CloseFont(system_);
    }
    if (ttfStarted_) {
        TTF_Quit();
    }
}

bool Fonts::Open(int dpi, std::string* error) {
    if (!ttfStarted_ && TTF_Init() != 0) {
        if (error) {
            *error = TTF_GetError();
        }
        return false;
    }
    ttfStarted_ = true;
    for (TTF_Font** face : {&dialog_, &system_}) {
        if (*face) {
            TTF_CloseFont(*face);
            *face = nullptr;
        }
    }
    dpi_ = dpi;
    dialog_ = OpenFace(LEXARO_FONT_REGULAR, false, 8, dpi);
    system_ = OpenFace(LEXARO_FONT_BOLD, true, 10, dpi);
    if (!dialog_ || !system_) {
        if (error) {
            *error = "no sans-serif font: " + std::string(TTF_GetError());
        }
        return false;
    }
    TTF_SetFontHinting(dialog_, TTF_HINTING_NORMAL);
    TTF_SetFontHinting(system_, TTF_HINTING_NORMAL);
    return true;
}

FontMetrics Fonts::Metrics(FontId font) const {
    TTF_Font* face = Get(font);
    // The dialog unit base as the classic system computes it: the mean width of the 52 letters.
    int width = 0, height = 0;
    TTF_SizeUTF8(face, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height);
    return {(width / 26 + 1) / 2, TTF_FontHeight(face), TTF_FontAscent(face)};
}

SIZE Fonts::Measure(FontId font, const char* cp1252, int length) const {
    TTF_Font* face = Get(font);
    if (!cp1252 || length <= 0) {
        return {0, TTF_FontHeight(face)};
    }
    std::string utf8 = Cp1252ToUtf8(std::string_view(cp1252, static_cast<std::size_t>(length)));
    int width = 0, height = 0;
    TTF_SizeUTF8(face, utf8.c_str(), &width, &height);
    return {width, TTF_FontHeight(face)};
}

}  // namespace lx::desktop
