// Drawing commands to pixels.
#include "platform/desktop/painter.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/exchange/cp1252.h"
#include "platform/resource/icon.h"
#include "platform/window/window_internal.h"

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
// one line (the classic static's word break). Single-line text stays whole.
std::vector<std::string> BreakLines(const std::string& text, const Fonts& fonts, FontId font,
                                    int width, bool multiLine, bool wrap) {
    if (!multiLine) {
        return {text};
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        while (wrap && fonts.Measure(font, line.data(), static_cast<int>(line.size())).cx > width) {
            std::size_t cut = line.size();
            do {
                cut = line.rfind(' ', cut - 1);
            } while (cut != std::string::npos && cut > 0 &&
                     fonts.Measure(font, line.data(), static_cast<int>(cut)).cx > width);
            if (cut == std::string::npos || cut == 0) {
                break;
            }
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut + 1);
        }
        lines.push_back(line);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

Painter::~Painter() {
    for (auto& [name, texture] : icons_) {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
    }
}

void Painter::Render(const DrawList& list) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SetColor(kColorFace);
    SDL_RenderClear(renderer_);
    for (const DrawCommand& command : list) {
        if (IsEmpty(command.clip)) {
            continue;
        }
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
            FocusRect(command.rc, command.color);
            break;
        case DrawKind::Line:
            Line(command.rc, command.color);
            break;
        case DrawKind::Arrow:
            Arrow(command.rc, command.flags, command.color);
            break;
        case DrawKind::CheckMark:
            CheckMark(command.rc);
            break;
    }
}

// A straight line, thickened across its direction (a caret, a separator).
void Painter::Line(const RECT& ends, COLORREF color) {
    SetColor(color);
    bool vertical = ends.left == ends.right;
    for (int i = 0; i < Px(1); ++i) {
        int dx = vertical ? i : 0, dy = vertical ? 0 : i;
        SDL_RenderDrawLine(renderer_, ends.left + dx, ends.top + dy, ends.right + dx,
                           ends.bottom + dy);
    }
}

void Painter::SetColor(COLORREF color) {
    SDL_SetRenderDrawColor(renderer_, Red(color), Green(color), Blue(color), 255);
}

void Painter::Fill(const RECT& rc, COLORREF color) {
    if (IsEmpty(rc)) {
        return;
    }
    SDL_Rect r = ToSdl(rc);
    SetColor(color);
    SDL_RenderFillRect(renderer_, &r);
}

// Lines of the look are one pixel at 96 dpi, as thick as Px(1) at any other.
void Painter::Frame(const RECT& rc, COLORREF color) {
    SetColor(color);
    for (int i = 0; i < Px(1); ++i) {
        RECT r{rc.left + i, rc.top + i, rc.right - i, rc.bottom - i};
        if (IsEmpty(r)) {
            return;
        }
        SDL_Rect sr = ToSdl(r);
        SDL_RenderDrawRect(renderer_, &sr);
    }
}

// One edge of a bevel, width pixels thick: topLeft above and left, bottomRight below and right.
void Painter::Ring(const RECT& rc, int width, COLORREF topLeft, COLORREF bottomRight) {
    for (int i = 0; i < width; ++i) {
        int l = rc.left + i, t = rc.top + i, r = rc.right - 1 - i, b = rc.bottom - 1 - i;
        if (r - l < 1 || b - t < 1) {
            return;
        }
        SetColor(topLeft);
        SDL_RenderDrawLine(renderer_, l, t, r - 1, t);
        SDL_RenderDrawLine(renderer_, l, t, l, b - 1);
        SetColor(bottomRight);
        SDL_RenderDrawLine(renderer_, l, b, r, b);
        SDL_RenderDrawLine(renderer_, r, t, r, b);
    }
}

// Two rings: light above and left, dark below and right (swapped for sunken edges); together
// as thick as the border of fields and lists.
void Painter::Bevel(const RECT& rc, unsigned style) {
    const int outer = Px(1), inner = BorderSize() - outer;
    RECT in{rc.left + outer, rc.top + outer, rc.right - outer, rc.bottom - outer};
    switch (style) {
        case kBevelSunken:
            Ring(rc, outer, kColorShadow, kColorHighlight);
            Ring(in, inner, kColorDarkShadow, kColorFace);
            break;
        case kBevelPressed:
            Frame(rc, kColorDarkShadow);
            Ring(in, inner, kColorShadow, kColorFace);
            break;
        default:
            Ring(rc, outer, kColorHighlight, kColorDarkShadow);
            Ring(in, inner, kColorFace, kColorShadow);
            break;
    }
}

void Painter::Text(const DrawCommand& command) {
    Prefixed text{command.text, -1};
    if (command.flags & kTextPrefix) {
        text = StripPrefix(command.text);
    }
    const RECT& rc = command.rc;
    int lineHeight = TTF_FontHeight(fonts_.Get(command.font));
    bool wrap = rc.bottom - rc.top >= 2 * lineHeight;
    std::vector<std::string> lines =
        BreakLines(text.shown, fonts_, command.font, rc.right - rc.left,
                   (command.flags & kTextMultiLine) != 0, wrap);
    int blockHeight = lineHeight * static_cast<int>(lines.size());
    int y = rc.top;
    if (command.flags & kTextVCenter) {
        y = rc.top + (rc.bottom - rc.top - blockHeight) / 2;
    }
    int underline = text.underline;
    for (const std::string& line : lines) {
        int width = fonts_.Measure(command.font, line.data(), static_cast<int>(line.size())).cx;
        int x = rc.left;
        if (command.flags & kTextCenter) {
            x = rc.left + (rc.right - rc.left - width) / 2;
        }
        if (command.flags & kTextRight) {
            x = rc.right - width;
        }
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
        std::string utf8 = Cp1252ToUtf8(cp1252);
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
        // Below the baseline by the descent, as systems draw access keys: right under the
        // baseline it would vanish into the descender of a "g" or a "p".
        int below = y + TTF_FontAscent(face) - TTF_FontDescent(face);
        SetColor(command.color);
        SDL_Rect bar{x + from, below, to - from, Px(1)};
        SDL_RenderFillRect(renderer_, &bar);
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
    if (!found->second) {
        return;
    }
    int w = 0, h = 0;
    SDL_QueryTexture(found->second, nullptr, nullptr, &w, &h);
    SDL_Rect where{command.rc.left, command.rc.top, Px(w), Px(h)};
    SDL_RenderCopy(renderer_, found->second, nullptr, &where);
}

// Every other dot of the outline, as the classic dotted focus frame; a dot is Px(1) square.
void Painter::FocusRect(const RECT& rc, COLORREF color) {
    if (IsEmpty(rc)) {
        return;
    }
    const int dot = Px(1);
    SetColor(color);
    std::vector<SDL_Rect> dots;
    for (int x = rc.left; x < rc.right; x += 2 * dot) {
        dots.push_back({x, rc.top, dot, dot});
        dots.push_back({x, rc.bottom - dot, dot, dot});
    }
    for (int y = rc.top; y < rc.bottom; y += 2 * dot) {
        dots.push_back({rc.left, y, dot, dot});
        dots.push_back({rc.right - dot, y, dot, dot});
    }
    SDL_RenderFillRects(renderer_, dots.data(), static_cast<int>(dots.size()));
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

// The tick: a short stroke down to the right, a long one up, three pixels thick at 96 dpi.
void Painter::CheckMark(const RECT& rc) {
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w < 4 || h < 4) {
        return;
    }
    int left = rc.left + w / 5, bottom = rc.top + h * 3 / 4, right = rc.right - w / 5;
    int knee = left + (right - left) / 3;
    SetColor(kColorText);
    for (int d = 0; d < 3 * Px(1); ++d) {
        SDL_RenderDrawLine(renderer_, left, bottom - (knee - left) + d - 1, knee, bottom + d - 1);
        SDL_RenderDrawLine(renderer_, knee, bottom + d - 1, right, bottom - (right - knee) + d - 1);
    }
}

}  // namespace lx::desktop
