// Pop-up menus: building them, and TrackPopupMenu's own modal loop over a Popup window.
#include <algorithm>
#include <memory>

#include "platform/exchange/cp1252.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx::core {
namespace {

// One line of a menu, as AppendMenu stores it. A separator holds id 0 and empty text; other items
// keep the ampersands in their text, since AccessLetter and the drawing code read them.
struct MenuItem {
    UINT flags;
    UINT id;
    std::string text;
};

struct Menu {
    std::vector<MenuItem> items;
};

// These lengths are unscaled and go through Px wherever they are used.
constexpr int kMenuBorder = 2;
constexpr int kMenuMargin = 16;
constexpr int kSeparatorHeight = 8;

// The tracked pointer is borrowed from the menus vector and set only while TrackPopupMenu runs,
// which is why DestroyMenu refuses that menu. The highlight is an index into the tracked menu's
// items, with -1 for none.
struct MenuState {
    std::vector<std::unique_ptr<Menu>> menus;  // HMENU = index + 1
    OpenMenuInfo open;
    const Menu* tracked = nullptr;
    int highlight = -1;
};

MenuState& M() {
    // Never destroyed: windows left at exit are destroyed after static objects go.
    static MenuState& state = *new MenuState;
    return state;
}

// Handle 1 names slot 0, handle 2 slot 1, and so on. The result is null for handle 0, for a number
// past the end and for a slot that DestroyMenu has emptied, so callers need just the one null
// test.
Menu* FindMenu(HMENU h) {
    std::size_t i = reinterpret_cast<std::uintptr_t>(h);
    auto& ms = M().menus;
    if (i == 0 || i > ms.size()) {
        return nullptr;
    }
    return ms[i - 1].get();
}

bool IsSeparator(const MenuItem& it) {
    return (it.flags & MF_SEPARATOR) != 0;
}

int ItemHeight() {
    return CurrentBackend().GetFontMetrics(FontId::System).height + Px(4);
}

// Gives the text as it is seen, for measuring. An ampersand is dropped and the character after it
// kept as it is: "&Open" gives "Open", "A&&B" gives "A&B". One at the very end has nothing to mark
// and stays.
std::string WithoutPrefix(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
        }
        out += s[i];
    }
    return out;
}

// Item rectangles in the menu window's client coordinates.
std::vector<RECT> Layout(const Menu& m, int width) {
    // Drawing, hit testing and MenuItemRect all take their rectangles from here, so they agree on
    // where an item lies. If Px changed nothing and ItemHeight gave 20, an item, a separator and
    // an item would span y 2 to 22, 22 to 30 and 30 to 50.
    std::vector<RECT> out;
    int y = Px(kMenuBorder);
    for (const MenuItem& it : m.items) {
        int h = IsSeparator(it) ? Px(kSeparatorHeight) : ItemHeight();
        out.push_back(RECT{Px(kMenuBorder), y, width - Px(kMenuBorder), y + h});
        y += h;
    }
    return out;
}

// The heights must add up as they do in Layout, plus a border at the top and the bottom. With the
// numbers used there the total is 4 + 20 + 8 + 20 = 52, and a widest text of 50 gives a width of
// 50 + 32 + 4 = 86.
SIZE MenuSize(const Menu& m) {
    int w = 0;
    int h = 2 * Px(kMenuBorder);
    for (const MenuItem& it : m.items) {
        std::string t = WithoutPrefix(it.text);
        SIZE s =
            CurrentBackend().MeasureText(FontId::System, t.c_str(), static_cast<int>(t.size()));
        w = std::max(w, static_cast<int>(s.cx));
        h += IsSeparator(it) ? Px(kSeparatorHeight) : ItemHeight();
    }
    return SIZE{w + 2 * Px(kMenuMargin) + 2 * Px(kMenuBorder), h};
}

bool Choosable(const MenuItem& it) {
    return !IsSeparator(it) && !(it.flags & MF_GRAYED);
}

// Asks for a redraw only when the index changes, so mouse moves within one item cost nothing.
void SetHighlight(int i) {
    MenuState& s = M();
    if (s.highlight == i) {
        return;
    }
    s.highlight = i;
    if (s.open.window) {
        NotifyRedraw(s.open.window);
    }
}

// Moves to the next choosable item in the direction dir (1 or -1), passing over separators and
// grayed items and wrapping at the ends. The loop is bounded by the item count, so a menu with
// nothing to choose keeps its highlight instead of looping forever.
void StepHighlight(int dir) {
    MenuState& s = M();
    int n = static_cast<int>(s.tracked->items.size());
    int i = s.highlight;
    for (int step = 0; step < n; ++step) {
        // With no highlight, Down starts at the first item and Up at the last. Adding n keeps the
        // left side of % from going negative: up from item 0 of 3 is (0 - 1 + 3) % 3 = 2.
        i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (Choosable(s.tracked->items[static_cast<std::size_t>(i)])) {
            SetHighlight(i);
            return;
        }
    }
}

// Takes a point in the menu window's client coordinates. Right and bottom edges are exclusive, so
// a point on the line between two items belongs to the lower one; the border and anything outside
// give -1.
int HitItem(POINT pt) {
    MenuState& s = M();
    RECT rc;
    GetClientRect(s.open.window, &rc);
    std::vector<RECT> rects = Layout(*s.tracked, rc.right);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Continue keeps the modal loop running. Chosen means that the chosen id has been filled in,
// Dismissed that the menu closes without a command.
enum class Outcome { Continue, Chosen, Dismissed };

// Enter with nothing highlighted leaves the menu open. Escape does not touch chosen, which is
// still 0, so no command follows.
Outcome OnKey(WPARAM vk, UINT& chosen) {
    MenuState& s = M();
    switch (vk) {
        case VK_UP:
            StepHighlight(-1);
            return Outcome::Continue;
        case VK_DOWN:
            StepHighlight(1);
            return Outcome::Continue;
        case VK_ESCAPE:
            return Outcome::Dismissed;
        case VK_RETURN:
            if (s.highlight >= 0) {
                chosen = s.tracked->items[static_cast<std::size_t>(s.highlight)].id;
                return Outcome::Chosen;
            }
            return Outcome::Continue;
        default:
            return Outcome::Continue;
    }
}

// An access letter that names one item chooses it. One that several items share only moves
// the highlight to the next of them after the highlighted item, round to the first, so that
// each can be reached and then chosen with Enter.
Outcome OnChar(WPARAM ch, UINT& chosen) {
    MenuState& s = M();
    const unsigned char letter = Cp1252ToUpper(static_cast<unsigned char>(ch));
    const int n = static_cast<int>(s.tracked->items.size());
    int next = -1;
    int sharing = 0;
    // Steps 1 to n visit each item once and the highlighted one last: from item 2 of 4 the order
    // is 3, 0, 1, 2. That lets a repeated letter move on to the next sharer rather than stop where
    // it is.
    for (int step = 1; step <= n; ++step) {
        const int i = ((s.highlight < 0 ? -1 : s.highlight) + step + n) % n;
        const MenuItem& it = s.tracked->items[static_cast<std::size_t>(i)];
        if (Choosable(it) && AccessLetter(it.text) == letter) {
            // Keeps the first match; later ones only raise the count.
            next = sharing == 0 ? i : next;
            ++sharing;
        }
    }
    if (sharing == 1) {
        chosen = s.tracked->items[static_cast<std::size_t>(next)].id;
        return Outcome::Chosen;
    }
    if (sharing > 1) {
        SetHighlight(next);
    }
    return Outcome::Continue;
}

Outcome OnMouse(const MSG& msg, UINT& chosen) {
    MenuState& s = M();
    // The casts to short restore the sign, as a point left of or above the window is negative: a
    // low word of 0xFFFB is x = -5.
    POINT pt{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(msg.lParam))),
             static_cast<short>(HIWORD(static_cast<std::uintptr_t>(msg.lParam)))};
    // The point is relative to the window the message was posted to, so for another window it is
    // converted by way of the screen before it is compared with the items.
    if (msg.hwnd != s.open.window) {
        ClientToScreen(msg.hwnd, &pt);
        ScreenToClient(s.open.window, &pt);
    }
    int hit = HitItem(pt);
    switch (msg.message) {
        case WM_MOUSEMOVE:
            if (hit >= 0 && Choosable(s.tracked->items[static_cast<std::size_t>(hit)])) {
                SetHighlight(hit);
            }
            return Outcome::Continue;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A press off the items closes the menu, while a release there does not, so letting go
            // of the button outside leaves it open.
            if (hit < 0) {
                return Outcome::Dismissed;
            }
            SetHighlight(hit);
            return Outcome::Continue;
        case WM_LBUTTONUP:
            if (hit >= 0 && Choosable(s.tracked->items[static_cast<std::size_t>(hit)])) {
                chosen = s.tracked->items[static_cast<std::size_t>(hit)].id;
                return Outcome::Chosen;
            }
            return Outcome::Continue;
        default:
            return Outcome::Continue;
    }
}

// Keys, characters and mouse messages are used up here whichever window they were meant for, so
// the program beneath does not react while the menu is open. Other messages are dispatched as
// usual, which keeps the rest of the windows working.
Outcome Filter(MSG& msg, UINT& chosen) {
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return OnKey(msg.wParam, chosen);
        case WM_CHAR:
        case WM_SYSCHAR:
            return OnChar(msg.wParam, chosen);
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return Outcome::Continue;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return OnMouse(msg, chosen);
        default:
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            return Outcome::Continue;
    }
}

void DrawMenu(HWND hwnd, const DrawContext& dc) {
    MenuState& s = M();
    RECT rc;
    GetClientRect(hwnd, &rc);
    dc.Fill(rc, kColorFace);
    dc.Bevel(rc, kBevelRaised);
    // The window exists for a moment before tracked is set and after it is cleared; drawn then, it
    // is a bare panel.
    if (!s.tracked) {
        return;
    }
    std::vector<RECT> rects = Layout(*s.tracked, rc.right);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MenuItem& it = s.tracked->items[i];
        const RECT& r = rects[i];
        if (IsSeparator(it)) {
            int y = (r.top + r.bottom) / 2;
            dc.Line(r.left + Px(2), y, r.right - Px(2), y, kColorShadow);
            continue;
        }
        bool hot = static_cast<int>(i) == s.highlight;
        if (hot) {
            dc.Fill(r, kColorSelection);
        }
        COLORREF color = (it.flags & MF_GRAYED) ? kColorGrayText
                         : hot                  ? kColorSelectionText
                                                : kColorText;
        RECT tr{r.left + Px(kMenuMargin), r.top, r.right, r.bottom};
        dc.Text(tr, it.text.c_str(), static_cast<int>(it.text.size()), color,
                kTextLeft | kTextVCenter | kTextPrefix);
    }
}

}  // namespace

// For LXM_DRAW, lParam carries a pointer to the DrawContext; a null one draws nothing.
LRESULT MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == LXM_DRAW) {
        if (const auto* dc = reinterpret_cast<const DrawContext*>(lParam)) {
            DrawMenu(hwnd, *dc);
        }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

const OpenMenuInfo& CurrentMenu() {
    return M().open;
}

// Gives the rectangle in the menu window's client coordinates and leaves rc alone when it returns
// false. Separators are skipped because their id is 0, and of several items with the same id the
// first wins.
bool MenuItemRect(UINT id, RECT& rc) {
    MenuState& s = M();
    if (!s.open.open || !s.tracked) {
        return false;
    }
    RECT client;
    GetClientRect(s.open.window, &client);
    std::vector<RECT> rects = Layout(*s.tracked, client.right);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (!IsSeparator(s.tracked->items[i]) && s.tracked->items[i].id == id) {
            rc = rects[i];
            return true;
        }
    }
    return false;
}

void ResetMenus() {
    M() = MenuState{};
}

}  // namespace lx::core

// The handle is the vector's size after the push, so the first menu is 1 and 0 stays free to mean
// no menu.
HMENU CreatePopupMenu() {
    auto& ms = lx::core::M().menus;
    ms.push_back(std::make_unique<lx::core::Menu>());
    return reinterpret_cast<HMENU>(ms.size());
}

BOOL AppendMenu(HMENU hMenu, UINT flags, UINT id, LPCSTR text) {
    lx::core::Menu* m = lx::core::FindMenu(hMenu);
    if (!m) {
        return FALSE;
    }
    bool sep = (flags & MF_SEPARATOR) != 0;
    m->items.push_back(lx::core::MenuItem{flags, sep ? 0u : id, sep || !text ? "" : text});
    return TRUE;
}

// The slot is emptied, not erased: erasing it would shift the later menus and make their handles
// name the wrong ones.
BOOL DestroyMenu(HMENU hMenu) {
    std::size_t i = reinterpret_cast<std::uintptr_t>(hMenu);
    auto& ms = lx::core::M().menus;
    if (i == 0 || i > ms.size() || !ms[i - 1] || lx::core::M().tracked == ms[i - 1].get()) {
        return FALSE;
    }
    ms[i - 1].reset();
    return TRUE;
}

// Returns once the menu has closed, and TRUE says only that it was shown, even if it was
// dismissed. The choice reaches hwnd as a posted WM_COMMAND. One menu can be open at a time; a
// call made while another is tracked returns FALSE.
BOOL TrackPopupMenu(HMENU hMenu, UINT, int x, int y, int, HWND hwnd, const RECT*) {
    using namespace lx::core;
    Menu* m = FindMenu(hMenu);
    MenuState& s = M();
    if (!m || m->items.empty() || !IsWindow(hwnd) || s.open.open) {
        return FALSE;
    }
    SIZE size = MenuSize(*m);
    HWND win = CreateWindow(kMenuClass, "", WS_POPUP, x, y, size.cx, size.cy, TopLevelOf(hwnd),
                            nullptr, nullptr, nullptr);
    if (!win) {
        return FALSE;
    }
    s.tracked = m;
    s.highlight = -1;
    s.open = OpenMenuInfo{true, win, POINT{x, y}, {}, {}};
    // The two lists run in parallel, separators included, so an index means the same item in both.
    for (const MenuItem& it : m->items) {
        s.open.items.push_back(it.text);
        s.open.ids.push_back(it.id);
    }
    SetWindowPos(win, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(win, SW_SHOWNA);
    // The menu takes the mouse for itself; whoever held it (a button in the middle of its
    // press) has lost it for good, as after a click elsewhere.
    SetCapture(win);

    UINT chosen = 0;
    MSG msg;
    // A dispatched message may destroy the window, and NextModalMessage fails on a quit or when
    // input has ended; either way chosen is 0 and no command is sent.
    while (IsWindow(win) && NextModalMessage(msg)) {
        Outcome o = Filter(msg, chosen);
        if (o != Outcome::Continue) {
            break;
        }
        chosen = 0;
    }
    if (GetCapture() == win) {
        ReleaseCapture();
    }
    // The state is cleared before the window is destroyed, so code run by the destruction finds no
    // open menu and no tracked pointer.
    s.open = OpenMenuInfo{};
    s.tracked = nullptr;
    s.highlight = -1;
    if (IsWindow(win)) {
        DestroyWindow(win);
    }
    if (chosen != 0) {
        // Posted rather than sent, so the command is handled after this call has returned. An item
        // with id 0 closes the menu without a command.
        PostMessage(hwnd, WM_COMMAND, chosen, 0);
    }
    return TRUE;
}
