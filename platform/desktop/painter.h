// Renders a top-level window's drawing list with an SDL renderer: the window's surface on the
// desktop, a plain SDL surface in the pixel tests. No state beyond cached icon textures.
#pragma once

#include <SDL.h>

#include <map>
#include <string>

#include "platform/backend.h"
#include "platform/desktop/fonts.h"

namespace lx::desktop {

class Painter {
  public:
    Painter(SDL_Renderer* renderer, const Fonts& fonts) : renderer_(renderer), fonts_(fonts) {}
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Clears to the face colour, then draws every command in order.
    void Render(const DrawList& list);

  private:
    void Draw(const DrawCommand& command);
    void Fill(const RECT& rc, COLORREF color);
    void Frame(const RECT& rc, COLORREF color);
    void Ring(const RECT& rc, int width, COLORREF topLeft, COLORREF bottomRight);
    void Bevel(const RECT& rc, unsigned style);
    void Text(const DrawCommand& command);
    void TextLine(const std::string& cp1252, int underline, int x, int y,
                  const DrawCommand& command);
    void Icon(const DrawCommand& command);
    void FocusRect(const RECT& rc, COLORREF color);
    void Line(const RECT& ends, COLORREF color);
    void Arrow(const RECT& rc, unsigned direction, COLORREF color);
    void CheckMark(const RECT& rc);
    void SetColor(COLORREF color);

    SDL_Renderer* renderer_;
    const Fonts& fonts_;
    std::map<std::string, SDL_Texture*> icons_;  // by resource name; null: cannot be decoded
};

}  // namespace lx::desktop
