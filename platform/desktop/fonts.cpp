// Font lookup and metrics.
#include "platform/desktop/fonts.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/exchange/cp1252.h"

namespace lx::desktop {
namespace {

// fontconfig's functions, loaded at the first question: a start that finds its font files
// never maps the library, nor reads fontconfig's configuration.
struct Fontconfig {
    decltype(&FcPatternCreate) patternCreate;
    decltype(&FcPatternAddString) addString;
    decltype(&FcPatternAddInteger) addInteger;
    decltype(&FcConfigSubstitute) configSubstitute;
    decltype(&FcDefaultSubstitute) defaultSubstitute;
    decltype(&FcFontMatch) fontMatch;
    decltype(&FcPatternGetString) getString;
    decltype(&FcPatternDestroy) patternDestroy;
};

template <typename F>
bool Load(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its functions is missing.
const Fontconfig* LoadFontconfig() {
    static const Fontconfig* loaded = []() -> const Fontconfig* {
        void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        static Fontconfig fc{};
        bool ok = library && Load(library, "FcPatternCreate", fc.patternCreate) &&
                  Load(library, "FcPatternAddString", fc.addString) &&
                  Load(library, "FcPatternAddInteger", fc.addInteger) &&
                  Load(library, "FcConfigSubstitute", fc.configSubstitute) &&
                  Load(library, "FcDefaultSubstitute", fc.defaultSubstitute) &&
                  Load(library, "FcFontMatch", fc.fontMatch) &&
                  Load(library, "FcPatternGetString", fc.getString) &&
                  Load(library, "FcPatternDestroy", fc.patternDestroy);
        return ok ? &fc : nullptr;
    }();
    return loaded;
}

const FcChar8* Text(const char* text) {
    return reinterpret_cast<const FcChar8*>(text);
}

}  // namespace

std::string FindFontFile(const char* family, bool bold) {
    const Fontconfig* fc = LoadFontconfig();
    FcPattern* pattern = fc ? fc->patternCreate() : nullptr;
    if (!pattern) {
        return {};
    }
    fc->addString(pattern, FC_FAMILY, Text(family));
    fc->addString(pattern, FC_FAMILY, Text("sans-serif"));
    fc->addInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc->addInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    fc->addString(pattern, FC_FONTFORMAT, Text("TrueType"));
    fc->configSubstitute(nullptr, pattern, FcMatchPattern);
    fc->defaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc->fontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && fc->getString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match) {
        fc->patternDestroy(match);
    }
    fc->patternDestroy(pattern);
    return file;
}

namespace {

// A font file mapped into memory: FreeType reads a few bytes at a time, glyph by glyph, and
// each read is then a copy, not a system call; only the pages it touches are read in.
struct FontFile {
    const char* data = nullptr;
    Sint64 size = 0;
    Sint64 position = 0;
};

FontFile& FileOf(SDL_RWops* rw) {
    return *static_cast<FontFile*>(rw->hidden.unknown.data1);
}

Sint64 FileSize(SDL_RWops* rw) {
    return FileOf(rw).size;
}

Sint64 FileSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    FontFile& f = FileOf(rw);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? f.position : f.size;
    if (base + offset < 0) {
        return SDL_SetError("seek before the font file's start");
    }
    f.position = base + offset;
    return f.position;
}

size_t FileRead(SDL_RWops* rw, void* to, size_t size, size_t count) {
    FontFile& f = FileOf(rw);
    if (size == 0 || f.position >= f.size) {
        return 0;  // the end: what was read is what there is
    }
    const auto left = static_cast<size_t>(f.size - f.position);
    const size_t n = std::min(size * count, left) / size;
    std::memcpy(to, f.data + f.position, n * size);
    f.position += static_cast<Sint64>(n * size);
    return n;
}

size_t FileWrite(SDL_RWops*, const void*, size_t, size_t) {
    return 0;
}

int FileClose(SDL_RWops* rw) {
    FontFile* f = &FileOf(rw);
    munmap(const_cast<char*>(f->data), static_cast<size_t>(f->size));
    delete f;
    SDL_FreeRW(rw);
    return 0;
}

// Null when the file cannot be opened or mapped (an empty file is no font either).
SDL_RWops* OpenFontFile(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    void* data = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
                     ? mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                     : MAP_FAILED;
    close(fd);  // the mapping stays without it
    if (data == MAP_FAILED) {
        return nullptr;
    }
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        munmap(data, static_cast<size_t>(st.st_size));
        return nullptr;
    }
    rw->size = FileSize;
    rw->seek = FileSeek;
    rw->read = FileRead;
    rw->write = FileWrite;
    rw->close = FileClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 =
        new FontFile{static_cast<const char*>(data), static_cast<Sint64>(st.st_size), 0};
    return rw;
}

TTF_Font* OpenFontAt(const char* path, int points, unsigned dpi) {
    SDL_RWops* rw = OpenFontFile(path);
    // The font closes the file when it goes, or at once when it cannot be made.
    return rw ? TTF_OpenFontDPIRW(rw, 1, points, dpi, dpi) : nullptr;
}

// The face from the file found when the program was built; fontconfig, which reads its whole
// configuration and cache first, is asked only when that file is gone or unusable.
TTF_Font* OpenFace(const char* builtIn, bool bold, int points, int dpi) {
    const auto dpiU = static_cast<unsigned>(dpi);
    if (builtIn[0] != '\0') {
        if (TTF_Font* face = OpenFontAt(builtIn, points, dpiU)) {
            return face;
        }
    }
    const std::string file = FindFontFile("Liberation Sans", bold);
    return file.empty() ? nullptr : OpenFontAt(file.c_str(), points, dpiU);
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
    dialogMetrics_.reset();
    systemMetrics_.reset();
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
    std::optional<FontMetrics>& metrics = font == FontId::System ? systemMetrics_ : dialogMetrics_;
    if (!metrics) {
        metrics = MeasureMetrics(Get(font));
    }
    return *metrics;
}

// Measured once per face, when first asked for: the layer asks for them for every dialog unit
// it converts, and every glyph measured is loaded and hinted first.
FontMetrics Fonts::MeasureMetrics(TTF_Font* face) {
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
