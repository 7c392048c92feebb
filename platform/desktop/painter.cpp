// Drawing commands to pixels.
#include "platform/desktop/painter.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/cp1252.h"
#include "platform/icon.h"

namespace lx::desktop {
namespace {

Uint8 Red(COLORREF c) {
    return static_cast<Uint8>(c & 0xFF);
}
Uint8 Green(COLORREF c) {
    return static_cast<Uint8>((c >> 8) & 0xFF);
}
Uint8 Blue(COLORREF c) {
    return static_cast<Uint8>((c >> 16) & 0xFF);
}

SDL_Rect ToSdl(const RECT& rc) {
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

bool IsEmpty(const RECT& rc) {
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

// Text with '&' access-key markers: the shown text and the index of the underlined letter.
struct Prefixed {
    std::string shown;
    int underline = -1;
};

Prefixed StripPrefix(const std::string& text) {
    Prefixed out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && out.underline < 0) {
                out.underline = static_cast<int>(out.shown.size());
            }
        }
        out.shown += text[i];
    }
    return out;
}

// Lines at '\n', then words wrapped to the width where the rectangle has room for more than
// one line (the classic static's word break).
std::vector<std::string> BreakLines(const std::string& text, const Fonts& fonts, FontId font,
                                    int width, bool wrap) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        while (wrap && fonts.Measure(font, line.data(), static_cast<int>(line.size())).cx > width) {
            std::size_t cut = line.size();
            do {
                cut = line.rfind(' ', cut - 1);
            } while (cut != std::string::npos && cut > 0 &&
                     fonts.Measure(font, line.data(), static_cast<int>(cut)).cx > width);
            if (cut == std::string::npos || cut == 0)
                break;
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut + 1);
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

Painter::~Painter() {
    for (auto& [name, texture] : icons_) {
        if (texture)
            SDL_DestroyTexture(texture);
    }
}

void Painter::Render(const DrawList& list) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SetColor(kColorFace);
    SDL_RenderClear(renderer_);
    for (const DrawCommand& command : list) {
        if (IsEmpty(command.clip))
            continue;
        SDL_Rect clip = ToSdl(command.clip);
        SDL_RenderSetClipRect(renderer_, &clip);
        Draw(command);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderPresent(renderer_);
}

void Painter::Draw(const DrawCommand& command) {
    switch (command.kind) {
        case DrawKind::FillRect:
            Fill(command.rc, command.color);
            break;
        case DrawKind::Frame:
            Frame(command.rc, command.color);
            break;
        case DrawKind::Bevel:
            Bevel(command.rc, command.flags);
            break;
        case DrawKind::Text:
            Text(command);
            break;
        case DrawKind::Icon:
            Icon(command);
            break;
        case DrawKind::FocusRect:
            FocusRect(command.rc);
            break;
        case DrawKind::Line:
            SetColor(command.color);
            SDL_RenderDrawLine(renderer_, command.rc.left, command.rc.top, command.rc.right,
                               command.rc.bottom);
            break;
        case DrawKind::Arrow:
            Arrow(command.rc, command.flags, command.color);
            break;
        case DrawKind::CheckMark:
            CheckMark(command.rc);
            break;
    }
}

void Painter::SetColor(COLORREF color) {
    SDL_SetRenderDrawColor(renderer_, Red(color), Green(color), Blue(color), 255);
}

void Painter::Fill(const RECT& rc, COLORREF color) {
    if (IsEmpty(rc))
        return;
    SDL_Rect r = ToSdl(rc);
    SetColor(color);
    SDL_RenderFillRect(renderer_, &r);
}

void Painter::Frame(const RECT& rc, COLORREF color) {
    if (IsEmpty(rc))
        return;
    SDL_Rect r = ToSdl(rc);
    SetColor(color);
    SDL_RenderDrawRect(renderer_, &r);
}

// Two rings: light above and left, dark below and right (swapped for sunken edges).
void Painter::Bevel(const RECT& rc, unsigned style) {
    if (rc.right - rc.left < 2 || rc.bottom - rc.top < 2)
        return;
    auto ring = [this](const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
        int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
        SetColor(topLeft);
        SDL_RenderDrawLine(renderer_, l, t, rr - 1, t);
        SDL_RenderDrawLine(renderer_, l, t, l, b - 1);
        SetColor(bottomRight);
        SDL_RenderDrawLine(renderer_, l, b, rr, b);
        SDL_RenderDrawLine(renderer_, rr, t, rr, b);
    };
    RECT inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    switch (style) {
        case kBevelSunken:
            ring(rc, kColorShadow, kColorHighlight);
            ring(inner, kColorDarkShadow, kColorFace);
            break;
        case kBevelPressed:
            Frame(rc, kColorDarkShadow);
            ring(inner, kColorShadow, kColorFace);
            break;
        default:
            ring(rc, kColorHighlight, kColorDarkShadow);
            ring(inner, kColorFace, kColorShadow);
            break;
    }
}

void Painter::Text(const DrawCommand& command) {
    Prefixed text{command.text, -1};
    if (command.flags & kTextPrefix)
        text = StripPrefix(command.text);
    const RECT& rc = command.rc;
    int lineHeight = TTF_FontHeight(fonts_.Get(command.font));
    bool wrap = rc.bottom - rc.top >= 2 * lineHeight;
    std::vector<std::string> lines =
        (command.flags & kTextSingleLine)
            ? std::vector<std::string>{text.shown}
            : BreakLines(text.shown, fonts_, command.font, rc.right - rc.left, wrap);
    int blockHeight = lineHeight * static_cast<int>(lines.size());
    int y = rc.top;
    if (command.flags & kTextVCenter)
        y = rc.top + (rc.bottom - rc.top - blockHeight) / 2;
    int underline = text.underline;
    for (const std::string& line : lines) {
        int width = fonts_.Measure(command.font, line.data(), static_cast<int>(line.size())).cx;
        int x = rc.left;
        if (command.flags & kTextCenter)
            x = rc.left + (rc.right - rc.left - width) / 2;
        if (command.flags & kTextRight)
            x = rc.right - width;
        TextLine(line, underline, x, y, command);
        // Wrapping drops the space at each break; the marker index moves past the line.
        underline = underline < 0 ? -1 : underline - static_cast<int>(line.size()) - 1;
        y += lineHeight;
    }
}

void Painter::TextLine(const std::string& cp1252, int underline, int x, int y,
                       const DrawCommand& command) {
    TTF_Font* face = fonts_.Get(command.font);
    if (!cp1252.empty()) {
        std::string utf8 = ShownUtf8(cp1252);
        SDL_Color color{Red(command.color), Green(command.color), Blue(command.color), 255};
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(face, utf8.c_str(), color);
        if (glyphs) {
            SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, glyphs);
            if (texture) {
                SDL_Rect where{x, y, glyphs->w, glyphs->h};
                SDL_RenderCopy(renderer_, texture, nullptr, &where);
                SDL_DestroyTexture(texture);
            }
            SDL_FreeSurface(glyphs);
        }
    }
    if (underline >= 0 && underline < static_cast<int>(cp1252.size())) {
        int from = fonts_.Measure(command.font, cp1252.data(), underline).cx;
        int to = fonts_.Measure(command.font, cp1252.data(), underline + 1).cx;
        int baseline = y + TTF_FontAscent(face) + 1;
        SetColor(command.color);
        SDL_RenderDrawLine(renderer_, x + from, baseline, x + to - 1, baseline);
    }
}

void Painter::Icon(const DrawCommand& command) {
    auto found = icons_.find(command.text);
    if (found == icons_.end()) {
        SDL_Texture* texture = nullptr;
        IconImage image;
        const res::Icon* icon = FindIconInAnyInstance(command.text.c_str());
        if (icon && DecodeIcon(*icon, image) && image.width > 0 && image.height > 0) {
            texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                        image.width, image.height);
            if (texture) {
                SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4);
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            }
        }
        found = icons_.emplace(command.text, texture).first;
    }
    if (!found->second)
        return;
    // At the size the layer gives it: the image's own at 96 dots per inch, larger above.
    int w = 0, h = 0;
    SDL_QueryTexture(found->second, nullptr, nullptr, &w, &h);
    int rw = command.rc.right - command.rc.left, rh = command.rc.bottom - command.rc.top;
    SDL_Rect where{command.rc.left, command.rc.top, rw > 0 ? rw : w, rh > 0 ? rh : h};
    SDL_RenderCopy(renderer_, found->second, nullptr, &where);
}

// Every other pixel of the outline, as the classic dotted focus frame.
void Painter::FocusRect(const RECT& rc) {
    if (IsEmpty(rc))
        return;
    SetColor(kColorText);
    std::vector<SDL_Point> dots;
    for (int x = rc.left; x < rc.right; x += 2) {
        dots.push_back({x, rc.top});
        dots.push_back({x, rc.bottom - 1});
    }
    for (int y = rc.top; y < rc.bottom; y += 2) {
        dots.push_back({rc.left, y});
        dots.push_back({rc.right - 1, y});
    }
    SDL_RenderDrawPoints(renderer_, dots.data(), static_cast<int>(dots.size()));
}

// A solid triangle centred in rc, pointing the given way.
void Painter::Arrow(const RECT& rc, unsigned direction, COLORREF color) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    int size = std::max(2, std::min(w, h) / 4);  // rows of the triangle
    int cx = rc.left + w / 2, cy = rc.top + h / 2;
    SetColor(color);
    for (int i = 0; i < size; ++i) {
        int half = i;  // the row nearest the tip is one pixel
        switch (direction) {
            case kArrowUp:
                SDL_RenderDrawLine(renderer_, cx - half, cy - size / 2 + i, cx + half,
                                   cy - size / 2 + i);
                break;
            case kArrowDown:
                SDL_RenderDrawLine(renderer_, cx - half, cy + size / 2 - i, cx + half,
                                   cy + size / 2 - i);
                break;
            case kArrowLeft:
                SDL_RenderDrawLine(renderer_, cx - size / 2 + i, cy - half, cx - size / 2 + i,
                                   cy + half);
                break;
            default:
                SDL_RenderDrawLine(renderer_, cx + size / 2 - i, cy - half, cx + size / 2 - i,
                                   cy + half);
                break;
        }
    }
}

// The tick: a short stroke down to the right, a long one up, three pixels thick.
void Painter::CheckMark(const RECT& rc) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w < 4 || h < 4)
        return;
    int left = rc.left + w / 5, bottom = rc.top + h * 3 / 4, right = rc.right - w / 5;
    int knee = left + (right - left) / 3;
    SetColor(kColorText);
    int thickness = std::max(3, w / 4);  // three pixels at 96 dots per inch, more above
    for (int d = 0; d < thickness; ++d) {
        SDL_RenderDrawLine(renderer_, left, bottom - (knee - left) + d - 1, knee, bottom + d - 1);
        SDL_RenderDrawLine(renderer_, knee, bottom + d - 1, right, bottom - (right - knee) + d - 1);
    }
}

SDL_Surface* RenderToSurface(const DrawList& list, const Fonts& fonts, int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    {
        Painter painter(renderer, fonts);
        painter.Render(list);
    }
    SDL_DestroyRenderer(renderer);
    return surface;
}

}  // namespace lx::desktop
