// The whole contract between the layer and a backend.
//
// The layer keeps every window, control and dialog; a backend only shows top-level windows,
// renders their drawing lists, measures text, carries the clipboard and feeds input back in.
// Two backends exist: headless (tests, lxdict) and desktop (SDL2 + Xlib).
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

namespace lx {

// ---------------------------------------------------------------------------------------------
// Drawing commands. Controls never draw pixels: they emit these, in coordinates relative to
// the client area of their top-level window, already clipped to their own rectangle.
// ---------------------------------------------------------------------------------------------
enum class DrawKind : std::uint8_t {
    FillRect,   // rc filled with color
    Frame,      // one-pixel rectangle outline in color
    Bevel,      // three-dimensional edge, see BevelStyle in flags
    Text,       // text (Windows-1252) in font, color, aligned by flags within rc
    Icon,       // icon resource named in text, drawn at rc's top-left at its own size
    FocusRect,  // dotted focus rectangle
    Line,       // from (rc.left, rc.top) to (rc.right, rc.bottom) in color
    Arrow,      // scroll-bar or drop-down arrow glyph in rc; direction in flags
    CheckMark,  // the tick of a checked box in rc
};

enum BevelStyle : unsigned {
    kBevelRaised = 0,   // button face, scroll-bar thumb and arrows
    kBevelSunken = 1,   // field, list, check box
    kBevelPressed = 2,  // a pushed button
};

enum TextFlags : unsigned {
    kTextLeft = 0x0000,
    kTextCenter = 0x0001,
    kTextRight = 0x0002,
    kTextVCenter = 0x0004,
    kTextPrefix = 0x0008,  // '&' marks the next letter as underlined; "&&" is one '&'
    kTextNoClip = 0x0010,
    // Line ends break the text into lines, and words wrap where the rectangle has room for more
    // than one line. Without it the text is one line: a control character is drawn as a glyph.
    kTextMultiLine = 0x0020,
};

enum ArrowDirection : unsigned { kArrowUp = 0, kArrowDown = 1, kArrowLeft = 2, kArrowRight = 3 };

enum class FontId : std::uint8_t {
    System,  // the system font: dialogs without a font of their own, message boxes
    Dialog,  // 8-point "Helv": the main dialog
};

struct DrawCommand {
    DrawKind kind;
    RECT rc;           // where, in top-level client coordinates
    RECT clip;         // nothing outside this is drawn
    COLORREF color;    // foreground or fill colour
    unsigned flags;    // BevelStyle, TextFlags or ArrowDirection by kind
    FontId font;       // for Text
    std::string text;  // Text: the bytes; Icon: the resource name
};

using DrawList = std::vector<DrawCommand>;

// Colours of the three-dimensional look.
inline constexpr COLORREF kColorFace = RGB(192, 192, 192);
inline constexpr COLORREF kColorShadow = RGB(128, 128, 128);
inline constexpr COLORREF kColorHighlight = RGB(255, 255, 255);
inline constexpr COLORREF kColorDarkShadow = RGB(0, 0, 0);
inline constexpr COLORREF kColorWindow = RGB(255, 255, 255);
inline constexpr COLORREF kColorText = RGB(0, 0, 0);
inline constexpr COLORREF kColorGrayText = RGB(128, 128, 128);
inline constexpr COLORREF kColorSelection = RGB(0, 0, 128);
inline constexpr COLORREF kColorSelectionText = RGB(255, 255, 255);

// ---------------------------------------------------------------------------------------------
// What the layer tells a backend about a top-level window.
// ---------------------------------------------------------------------------------------------
enum class TopLevelKind : std::uint8_t {
    Normal,  // decorated by the window manager (caption, close and minimise buttons)
    Popup,   // a menu or a drop-down: no decoration, at its screen place
    Hidden,  // a window the layer keeps but nothing shows (the host before minimising)
};

struct TopLevelInfo {
    HWND hwnd;
    HWND owner;  // 0 for none
    TopLevelKind kind;
    RECT rect;             // client area in screen coordinates
    std::string title;     // Windows-1252
    std::string iconName;  // class icon resource name, shown when minimised
    bool visible;
    bool minimized;
    bool topmost;
    bool modal;  // a modal box: transient for its owner, owner input disabled
    bool minimizeBox;
    bool maximizeBox;   // WS_MAXIMIZEBOX with a caption
    bool sizingBorder;  // WS_THICKFRAME: the user may resize it; else its size is fixed
};

enum class CursorShape : std::uint8_t { Arrow, IBeam, Wait };

struct FontMetrics {
    int averageWidth;  // average character width in pixels: the dialog unit base
    int height;        // line height in pixels
    int ascent;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // A top-level window was created or changed (shown, hidden, moved, retitled, topmost...).
    virtual void WindowChanged(const TopLevelInfo& info) = 0;
    virtual void WindowDestroyed(HWND hwnd) = 0;
    // The window's drawing list changed; fetch it with GetDrawList when rendering.
    virtual void Invalidate(HWND hwnd) = 0;

    // The dots per inch the look is drawn at: the fonts and, through Px, every size of it.
    virtual int Dpi() { return 96; }
    virtual FontMetrics GetFontMetrics(FontId font) = 0;
    virtual SIZE MeasureText(FontId font, const char* text, int length) = 0;

    // Clipboard text, Windows-1252 both ways. A read returns false when there is no text.
    virtual bool ReadClipboardText(std::string& text) = 0;
    virtual bool WriteClipboardText(const std::string& text) = 0;

    virtual void SetCursorShape(CursorShape shape) = 0;
    virtual void Beep() = 0;

    // Called when the layer's queue is empty: block until input has been fed in through the
    // functions below. Returns false when no input will ever come (the display went away, a
    // headless run without a script): modal loops then end and GetMessage returns FALSE.
    virtual bool WaitForInput() = 0;
};

// The backend in use; the layer starts with the headless one.
Backend& CurrentBackend();
void SetBackend(Backend* backend);

// The drawing list of a top-level window and all its visible children, built on demand.
const DrawList& GetDrawList(HWND topLevel);

// ---------------------------------------------------------------------------------------------
// Input: a backend (or the test driver) feeds these in; each posts the matching messages.
// ---------------------------------------------------------------------------------------------
enum KeyModifiers : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4 };
enum class MouseAction : std::uint8_t { Down, Up, DoubleClick, Move };

void InputKey(WPARAM vk, bool down, unsigned modifiers);           // to the focus window
void InputChar(unsigned char ch);                                  // a typed Windows-1252 character
void InputMouse(HWND topLevel, int x, int y, MouseAction action);  // left button, client coords
void InputWheel(HWND topLevel, int x, int y, int notches);         // positive: away from user
void InputSysCommand(HWND topLevel, WPARAM sc);  // the window manager's close, minimise...
void InputMoved(HWND topLevel, int x, int y);    // the window manager moved the window
void InputActivate(HWND topLevel, bool active);  // the window gained or lost the focus

}  // namespace lx
