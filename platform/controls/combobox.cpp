// The "COMBOBOX" class as a drop-down list: a field showing the chosen item, and a list that
// drops down in a pop-up window of its own, owned by the combo box's top-level window, at the
// screen place below the field. The height the combo box was created with is its height when
// dropped down; the field itself is one line high.
//
// While the list is down the combo box keeps the focus and the mouse capture: the keys move
// the highlight, Enter or a click on an item chooses it, Escape or a click elsewhere closes the
// list unchanged. Only a choice by the user sends CBN_SELCHANGE.
#include <algorithm>

#include "platform/controls/controls_internal.h"
#include "platform/exchange/cp1252.h"

namespace lx::ctl {

namespace {

// Draws and drives a closed field plus a pop-up list, two windows that share one Combo held by the
// field's window. The pop-up holds only a DropList with its scroll bars and the handle of its
// combo box, through which it reaches the shared state each time. Keys, typed characters and
// captured mouse input enter through ComboBoxProc and move either the highlight, when the list is
// down, or the choice, when it is up. OpenDrop builds the pop-up and CloseDrop destroys it,
// turning the highlight into the choice if asked. Parent notifications can run foreign code, so
// OpenDrop and CloseDrop check the window again after sending one.
constexpr int kTextMargin = 2;

// Allocated by OnCreate and freed on WM_DESTROY. nSel and nHilite are indices into list or -1, so
// code that adds or removes items has to adjust them.
struct Combo {
    ItemList list;
    int nSel = -1;        // chosen item, -1 for none
    int nDropHeight = 0;  // the height as created: field and list together
    bool bFocus = false;
    HWND hDrop = nullptr;  // the dropped-down list, while it is shown
    // Starts as a copy of nSel when the list opens and becomes nSel only if the list is closed
    // with a choice; until then moving it commits nothing.
    int nHilite = -1;      // the highlighted item of the dropped-down list
    int nDropTop = 0;      // its first visible item
};

// Allocated by OpenDrop and freed by the pop-up's own WM_DESTROY. It keeps a handle and not a
// Combo pointer, so a combo box that has gone shows up as a null StateOf.
struct DropList {
    HWND hCombo;
    ScrollBars bars;
};

// Null before WM_CREATE has run and after WM_DESTROY. StateOf and DropOf read the same untyped
// slot and cast it differently, so each may be called only on its own kind of window.
Combo* StateOf(HWND hwnd) {
    return static_cast<Combo*>(GetControlData(hwnd));
}
DropList* DropOf(HWND hwnd) {
    return static_cast<DropList*>(GetControlData(hwnd));
}
DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

int FieldHeight(HWND hwnd) {
    // One text line, the sunken border above and below, and a little padding. With a line height
    // of 13, a border of 2 and Px(4) giving 4, the field is 13 + 4 + 4 = 21 pixels high.
    return LineHeight(hwnd) + 2 * BorderSize() + Px(4);
}

RECT ButtonRect(const RECT& client) {
    // The button sits inside the border at the right end. With a right edge of 100, a border of 2
    // and a scroll-bar size of 16 it spans x from 82 to 98.
    return RECT{client.right - BorderSize() - ScrollBarSize(), client.top + BorderSize(),
                client.right - BorderSize(), client.bottom - BorderSize()};
}

// The field is one line high whatever height the combo box was created with.
void FitField(HWND hwnd) {
    // The width is kept and the height replaced. Nothing is resized when the height already fits,
    // so this can be called again after each font change.
    RECT rc = ClientRectOf(hwnd);
    int h = FieldHeight(hwnd);
    if (rc.bottom - rc.top != h) {
        SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left, h,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The window table keeps the chosen item's text as the window's text.
void ShowChoice(HWND hwnd, const Combo& c) {
    const char* text =
        c.list.Valid(c.nSel) ? c.list.items[static_cast<std::size_t>(c.nSel)].c_str() : "";
    // Goes straight to DefWindowProc: sending WM_SETTEXT to the window would reach SetText, which
    // finds the item and calls this function again without end.
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    InvalidateRect(hwnd, nullptr, FALSE);
}

// ---------------------------------------------------------------------------------------------
// The dropped-down list
// ---------------------------------------------------------------------------------------------
RowView DropView(const DropList& d, const Combo& c) {
    // Built afresh from the current layout, first row and line height, so drawing, hit testing and
    // row counting agree. The layout must be up to date, which RefreshDrop sees to.
    return RowView{c.list, d.bars.layout.content, c.nDropTop, LineHeight(d.hCombo)};
}

int DropRows(const DropList& d, const Combo& c) {
    return DropView(d, c).VisibleRows();
}

// Brings the drop-down's scroll state up to date; with bFollow its rows scroll to show the
// highlighted item.
void RefreshDrop(HWND hDrop, bool bFollow = true) {
    // Has to run after any change to the items, the highlight or the first row. It works in a
    // fixed order: the layout first, because the row count is taken from the layout's content
    // area, then the first row, then the scroll range and position.
    DropList* d = DropOf(hDrop);
    Combo* c = d ? StateOf(d->hCombo) : nullptr;
    if (!c) {
        return;
    }
    RECT client = ClientRectOf(hDrop);
    int h = LineHeight(d->hCombo);
    // The 2 pixels are the frame's top and bottom lines. A client height of 102 with lines of 16
    // gives 100 / 16 = 6 rows, so a seventh item brings in the vertical bar.
    int nRowsPlain = std::max(1, static_cast<int>(client.bottom - client.top - 2) / h);
    d->bars.layout = LayoutScrollBars(client, 1, c->list.Count() > nRowsPlain, false);
    int nRows = DropRows(*d, *c);
    // The last first row that still fills the list: 20 items with 6 rows showing give 14. A list
    // that fits entirely gives 0.
    int nMaxTop = std::max(0, c->list.Count() - nRows);
    if (bFollow && c->list.Valid(c->nHilite)) {
        c->nDropTop = TopShowing(c->nHilite, c->nDropTop, nRows);
    }
    // Callers may leave nDropTop out of range, since items may have been deleted or a scroll step
    // may have gone past an end; this brings it back.
    c->nDropTop = std::clamp(c->nDropTop, 0, nMaxTop);
    SetScrollRange(hDrop, SB_VERT, 0, nMaxTop, FALSE);
    SetScrollPos(hDrop, SB_VERT, c->nDropTop, FALSE);
    InvalidateRect(hDrop, nullptr, FALSE);
}

void DrawDrop(HWND hDrop, const DropList& d, const Combo& c, const DrawContext& dc) {
    RECT client = ClientRectOf(hDrop);
    const RECT& rc = d.bars.layout.content;
    dc.Fill(client, kColorWindow);
    // The drop-down's items line up with the field's text, which sits inside the sunken border.
    DropView(d, c).Draw(dc, c.nHilite, -1, rc.left + BorderSize() + Px(kTextMargin), rc.right,
                        true);
    if (d.bars.layout.hasV) {
        DrawScrollBar(dc, d.bars.layout.vbar, true, ReadScrollState(hDrop, SB_VERT), true);
    }
    // Drawn last so that the outline stays on top of the rows and the scroll bar.
    dc.Frame(client, kColorDarkShadow);
}

void CloseDrop(HWND hwnd, bool bChoose);

// While the list is down the combo box holds the capture, except during a scroll-bar press.
void KeepCapture(HWND hwnd) {
    // Called when a scroll-bar press ends. Without the capture back on the combo box, a click
    // elsewhere would no longer reach OnMouse and the list would stay down.
    Combo* c = StateOf(hwnd);
    if (c && c->hDrop && GetCapture() != c->hDrop && GetCapture() != hwnd) {
        SetCapture(hwnd);
    }
}

void OnDropMouse(HWND hDrop, UINT msg, POINT pt) {
    // Takes points in the pop-up's coordinates, both from its own window procedure and from
    // OnMouse, which converts them first. A scroll-bar press in progress takes all input until the
    // button is released, so dragging the thumb across the rows neither highlights nor chooses
    // one.
    DropList* d = DropOf(hDrop);
    Combo* c = d ? StateOf(d->hCombo) : nullptr;
    if (!c) {
        return;
    }
    HWND hCombo = d->hCombo;
    if (d->bars.track.active) {
        if (msg == WM_MOUSEMOVE) {
            d->bars.MouseMove(hDrop, pt);
        } else if (msg == WM_LBUTTONUP) {
            d->bars.MouseUp(hDrop, pt);
            KeepCapture(hCombo);
        }
        return;
    }
    if (msg == WM_LBUTTONDOWN && d->bars.MouseDown(hDrop, pt)) {
        return;
    }
    int nRow = DropView(*d, *c).RowAt(pt);
    if (nRow < 0) {
        return;
    }
    // Pressing and moving only highlight; the choice waits for the release below, so the user can
    // slide to another row before letting go.
    if (nRow != c->nHilite) {
        c->nHilite = nRow;
        InvalidateRect(hDrop, nullptr, FALSE);
    }
    if (msg == WM_LBUTTONUP) {
        // Must stay the last step: closing destroys the pop-up, whose WM_DESTROY frees d.
        CloseDrop(hCombo, true);
    }
}

void OnDropScroll(HWND hDrop, WPARAM wParam) {
    DropList* d = DropOf(hDrop);
    Combo* c = d ? StateOf(d->hCombo) : nullptr;
    if (!c) {
        return;
    }
    // A page is the number of rows showing. The steps below do no range checks, as RefreshDrop
    // clamps the result: a line up from row 0 gives -1 and ends at 0 again.
    int nRows = DropRows(*d, *c);
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --c->nDropTop;
            break;
        case SB_LINEDOWN:
            ++c->nDropTop;
            break;
        case SB_PAGEUP:
            c->nDropTop -= nRows;
            break;
        case SB_PAGEDOWN:
            c->nDropTop += nRows;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            c->nDropTop = static_cast<std::int16_t>(HIWORD(wParam));
            break;
        default:
            return;
    }
    // Scrolling leaves the highlight where it is, even out of view.
    RefreshDrop(hDrop, false);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------------------------
void OpenDrop(HWND hwnd) {
    // Does nothing if the list is already down. The order matters: the pop-up gets its DropList,
    // font, highlight and scroll state before it is shown, and takes no activation, so the focus
    // stays on the combo box.
    Combo* c = StateOf(hwnd);
    if (!c || c->hDrop) {
        return;
    }
    NotifyParent(hwnd, CBN_DROPDOWN);
    // The parent may have filled the list, opened it or destroyed the combo box while handling
    // CBN_DROPDOWN, so the state is fetched again.
    c = StateOf(hwnd);
    if (!c || c->hDrop) {
        return;
    }
    RECT wr{0, 0, 0, 0};
    GetWindowRect(hwnd, &wr);
    // The creation height covers field and list, so the field is taken off: 120 created with a
    // field of 21 leaves 99 for the list. A combo box created too low still gets one line and its
    // 2 pixels of frame.
    int nHeight =
        std::max(c->nDropHeight - static_cast<int>(wr.bottom - wr.top), LineHeight(hwnd) + 2);
    HWND hDrop = CreateWindow(kComboListClass, "", WS_POPUP, wr.left, wr.bottom, wr.right - wr.left,
                              nHeight, TopLevelOf(hwnd), nullptr, nullptr, nullptr);
    if (!hDrop) {
        return;
    }
    // ComboListProc passes everything to DefWindowProc until this is attached. RefreshDrop below
    // needs it too, to find its way back to the combo box.
    SetControlData(hDrop, new DropList{hwnd, ScrollBars{}});
    // The items show in the field's font, not in the system font of a new top-level window.
    SendMessage(hDrop, WM_SETFONT, static_cast<WPARAM>(WindowFont(hwnd)), 0);
    c->hDrop = hDrop;
    c->nHilite = c->nSel;
    c->nDropTop = 0;
    RefreshDrop(hDrop);
    SetWindowPos(hDrop, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // From here on presses outside the list arrive at the combo box, which is how OnMouse learns
    // that it should close.
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void CloseDrop(HWND hwnd, bool bChoose) {
    // Does nothing when the list is up, so callers need not check first. With bChoose the
    // highlighted item becomes the choice; without it the old choice stands.
    Combo* c = StateOf(hwnd);
    if (!c || !c->hDrop) {
        return;
    }
    HWND hDrop = c->hDrop;
    // Cleared before the capture is released and the window destroyed, so that a nested call finds
    // no list and returns.
    c->hDrop = nullptr;
    if (GetCapture() == hwnd || GetCapture() == hDrop) {
        ReleaseCapture();
    }
    DestroyWindow(hDrop);
    // Choosing the item that was already chosen is no change: the list closes with CBN_CLOSEUP
    // alone.
    bool bChanged = bChoose && c->list.Valid(c->nHilite) && c->nHilite != c->nSel;
    if (bChanged) {
        c->nSel = c->nHilite;
    }
    ShowChoice(hwnd, *c);
    NotifyParent(hwnd, CBN_CLOSEUP);
    // The parent may destroy the combo box while handling CBN_CLOSEUP. bChanged is a local, so c
    // is not touched after that message.
    if (bChanged && IsWindow(hwnd)) {
        NotifyParent(hwnd, CBN_SELCHANGE);
    }
}

// ---------------------------------------------------------------------------------------------
// The field
// ---------------------------------------------------------------------------------------------
void SelectByUser(HWND hwnd, Combo& c, int nIndex) {
    // The path for keys and characters while the list is up. An index that is invalid or already
    // chosen sends nothing. The parent is told last, when the choice and the window text are
    // already in place for it to read.
    if (!c.list.Valid(nIndex) || nIndex == c.nSel) {
        return;
    }
    c.nSel = nIndex;
    ShowChoice(hwnd, c);
    NotifyParent(hwnd, CBN_SELCHANGE);
}

void MoveHilite(Combo& c, int nTo) {
    // With no items the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow. The callers make sure the list is down, because c.hDrop is used here.
    if (c.list.Count() == 0) {
        return;
    }
    c.nHilite = std::clamp(nTo, 0, c.list.Count() - 1);
    RefreshDrop(c.hDrop);
}

// One switch over the keys: where the highlight (list down) or the choice (list up) goes.
void OnKeyDown(HWND hwnd, Combo& c, WPARAM vk, bool bAlt) {
    // Opening and closing keys come first, then Enter and Escape for an open list, and only then
    // navigation. F4 and Alt with an arrow toggle the list, and closing it that way keeps the
    // highlighted item.
    bool bDropped = c.hDrop != nullptr;
    if (vk == VK_F4 || (bAlt && (vk == VK_DOWN || vk == VK_UP))) {
        if (bDropped) {
            CloseDrop(hwnd, true);
        } else {
            OpenDrop(hwnd);
        }
        return;
    }
    if (bDropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        CloseDrop(hwnd, vk == VK_RETURN);
        return;
    }
    int nFrom = bDropped ? c.nHilite : c.nSel;
    // One row less than the list shows, so a row of the old page stays in view: 6 rows move by 5.
    // With the list up a page is a single item.
    int nPage = bDropped ? std::max(1, DropRows(*DropOf(c.hDrop), c) - 1) : 1;
    int nTo = NavigationTarget(vk, nFrom, c.list.Count(), nPage);
    if (nTo < 0) {
        return;
    }
    if (bDropped) {
        MoveHilite(c, nTo);
    } else {
        SelectByUser(hwnd, c, nTo);
    }
}

// A typed character goes to the next item that starts with it.
void OnChar(HWND hwnd, Combo& c, unsigned char ch) {
    // Enter, Escape, Tab and Backspace also arrive as characters, all below 0x20, and must not
    // start a search.
    if (ch < 0x20) {
        return;
    }
    bool bDropped = c.hDrop != nullptr;
    // The search starts after the current item and wraps round, so repeating a letter steps
    // through its items. With Apple, Avocado and Banana and Apple current, "a" goes to Avocado and
    // a second "a" back to Apple.
    int nIndex =
        c.list.FindPrefix(bDropped ? c.nHilite : c.nSel, std::string(1, static_cast<char>(ch)));
    if (nIndex < 0) {
        return;
    }
    if (bDropped) {
        MoveHilite(c, nIndex);
    } else {
        SelectByUser(hwnd, c, nIndex);
    }
}

// With the capture held, presses anywhere arrive here in the field's coordinates.
void OnMouse(HWND hwnd, Combo& c, UINT msg, POINT pt) {
    // With the list up only a press matters: it takes the focus and opens the list. With the list
    // down, the pointer's screen position decides whether the event belongs to the list or closes
    // it.
    if (!c.hDrop) {
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
            if (GetFocus() != hwnd) {
                SetFocus(hwnd);
            }
            OpenDrop(hwnd);
        }
        return;
    }
    POINT screen = pt;
    ClientToScreen(hwnd, &screen);
    RECT dropRc{0, 0, 0, 0};
    GetWindowRect(c.hDrop, &dropRc);
    // A scroll-bar press keeps receiving moves and the release even when the pointer has left the
    // list.
    if (PointInRect(dropRc, screen) || DropOf(c.hDrop)->bars.track.active) {
        POINT inDrop = screen;
        ScreenToClient(c.hDrop, &inDrop);
        // A double click counts as another press, so quick clicks on a scroll arrow are not lost.
        OnDropMouse(c.hDrop, msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : msg, inDrop);
        return;
    }
    // Only a press closes the list. The release that ends the opening click falls on the field and
    // is ignored, so the list stays down.
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        CloseDrop(hwnd, false);
    }
}

void DrawField(HWND hwnd, const Combo& c, const DrawContext& dc) {
    bool bEnabled = IsWindowEnabled(hwnd) != FALSE;
    RECT client = ClientRectOf(hwnd);
    RECT button = ButtonRect(client);
    dc.Fill(client, kColorWindow);
    RECT area{client.left + BorderSize() + 1, client.top + BorderSize() + 1, button.left - 1,
              client.bottom - BorderSize() - 1};
    COLORREF color = bEnabled ? kColorText : kColorGrayText;
    // The selection colours mark the field only while it has the focus and the list is up; with
    // the list down the highlight is shown there.
    if (c.bFocus && !c.hDrop && bEnabled) {
        dc.Fill(area, kColorSelection);
        color = kColorSelectionText;
    }
    if (c.list.Valid(c.nSel)) {
        const std::string& text = c.list.items[static_cast<std::size_t>(c.nSel)];
        // Clipped so that a long item ends before the button and does not run into the border.
        ClippedTo(dc, area).Text(
            RECT{area.left + Px(kTextMargin), area.top, area.right, area.bottom}, text.data(),
            static_cast<int>(text.size()), color, kTextLeft | kTextVCenter);
    }
    if (c.bFocus && !c.hDrop) {
        dc.FocusRect(area, bEnabled ? kColorSelectionText : kColorText);
    }
    dc.Fill(button, kColorFace);
    dc.Bevel(button, c.hDrop ? kBevelPressed : kBevelRaised);
    dc.Arrow(button, kArrowDown, bEnabled ? kColorText : kColorGrayText);
    dc.Bevel(client, kBevelSunken);
}

// ---------------------------------------------------------------------------------------------
// The CB_ messages
// ---------------------------------------------------------------------------------------------
LRESULT AddItem(HWND hwnd, Combo& c, LPARAM lParam) {
    int nAt = c.list.Add(FromLParam(lParam), (StyleOf(hwnd) & CBS_SORT) != 0);
    // Keeps the same item chosen when a new one lands at or before it: with A and C and C chosen
    // at 1, adding B sorted gives nAt 1 and moves nSel to 2. A choice of -1 is never moved, as nAt
    // is at least 0.
    if (c.nSel >= nAt) {
        ++c.nSel;
    }
    if (c.hDrop) {
        RefreshDrop(c.hDrop);
    }
    return nAt;
}

LRESULT DeleteItem(HWND hwnd, Combo& c, int nIndex) {
    // Erase also corrects nSel: deleting the chosen item leaves none chosen, and ShowChoice below
    // then empties the window text.
    if (!c.list.Erase(nIndex, c.nSel)) {
        return CB_ERR;
    }
    // Keeps the highlight inside the shorter list; when the last item goes it becomes -1.
    c.nHilite = std::min(c.nHilite, c.list.Count() - 1);
    ShowChoice(hwnd, c);
    if (c.hDrop) {
        RefreshDrop(c.hDrop);
    }
    return c.list.Count();
}

LRESULT SetCurSel(HWND hwnd, Combo& c, int nIndex) {
    // -1 clears the choice and also returns CB_ERR, so that result alone does not tell clearing
    // from a bad index. The parent is not notified, since the program made the change.
    if (nIndex != -1 && !c.list.Valid(nIndex)) {
        return CB_ERR;
    }
    c.nSel = nIndex;
    ShowChoice(hwnd, c);
    return nIndex == -1 ? CB_ERR : nIndex;
}

// A drop-down list shows only its items: a text is taken when an item has it.
LRESULT SetText(HWND hwnd, Combo& c, LPARAM lParam) {
    // Compares whole texts without regard to case and takes the first match. When no item matches,
    // the choice and the window text stay as they were.
    std::string text = FromLParam(lParam);
    for (int i = 0; i < c.list.Count(); ++i) {
        if (Cp1252EqualNoCase(c.list.items[static_cast<std::size_t>(i)], text)) {
            c.nSel = i;
            ShowChoice(hwnd, c);
            return TRUE;
        }
    }
    return CB_ERR;
}

LRESULT OnComboMessage(HWND hwnd, Combo& c, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Going through the signed LRESULT turns a wParam of -1 back into the index -1, which clears
    // the choice or starts a search at the top.
    int nIndex = static_cast<int>(static_cast<LRESULT>(wParam));
    switch (msg) {
        case CB_ADDSTRING:
            return AddItem(hwnd, c, lParam);
        case CB_DELETESTRING:
            return DeleteItem(hwnd, c, nIndex);
        case CB_RESETCONTENT:
            c.list.items.clear();
            c.nSel = -1;
            c.nHilite = -1;
            ShowChoice(hwnd, c);
            if (c.hDrop) {
                RefreshDrop(c.hDrop);
            }
            return 0;
        case CB_SETCURSEL:
            return SetCurSel(hwnd, c, nIndex);
        case CB_GETCURSEL:
            return c.nSel;
        case CB_GETLBTEXT:
            // No size is passed with this message: the buffer must hold the length from
            // CB_GETLBTEXTLEN plus one byte for the NUL.
            return c.list.CopyItem(nIndex, reinterpret_cast<char*>(lParam));
        case CB_GETLBTEXTLEN:
            return c.list.Length(nIndex);
        case CB_GETCOUNT:
            return c.list.Count();
        case CB_SELECTSTRING:
        case CB_FINDSTRING: {
            // wParam is the item to start after, not the first one looked at; -1 begins with item
            // 0. Selecting this way sends no CBN_SELCHANGE.
            int nFound = c.list.FindPrefix(nIndex, FromLParam(lParam));
            if (nFound < 0) {
                return CB_ERR;
            }
            if (msg == CB_SELECTSTRING) {
                c.nSel = nFound;
                ShowChoice(hwnd, c);
            }
            return nFound;
        }
        case CB_SHOWDROPDOWN:
            if (wParam) {
                OpenDrop(hwnd);
            } else {
                CloseDrop(hwnd, false);
            }
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return c.hDrop ? TRUE : FALSE;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT OnCreate(HWND hwnd) {
    auto* c = new Combo;
    // Must be read before FitField shrinks the window to one line, as OpenDrop later derives the
    // list's height from it.
    c->nDropHeight = static_cast<int>(ClientRectOf(hwnd).bottom);
    SetControlData(hwnd, c);
    FitField(hwnd);
    return 0;
}

void OnFocus(HWND hwnd, Combo& c, bool bFocus) {
    // Losing the focus closes the list without a choice, so the parent sees CBN_CLOSEUP before
    // CBN_KILLFOCUS.
    if (!bFocus) {
        CloseDrop(hwnd, false);
    }
    c.bFocus = bFocus;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, bFocus ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        return OnCreate(hwnd);
    }
    Combo* c = StateOf(hwnd);
    if (!c) {
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_DESTROY:
            // The pop-up is owned by the top-level window and not by the combo box, so it would
            // outlive it. It may already have gone, hence the IsWindow test.
            if (c->hDrop && IsWindow(c->hDrop)) {
                DestroyWindow(c->hDrop);
            }
            delete c;
            // Later StateOf calls now return null, which the functions of both windows test before
            // using the state.
            SetControlData(hwnd, nullptr);
            return 0;
        case LXM_DRAW:
            DrawField(hwnd, *c, *reinterpret_cast<const DrawContext*>(lParam));
            return 0;
        case WM_GETDLGCODE:
            // With the list down, Enter and Escape belong to the list, not to the dialog.
            return DLGC_WANTARROWS | DLGC_WANTCHARS |
                   (c->hDrop ? LRESULT{DLGC_WANTALLKEYS} : LRESULT{0});
        case WM_KEYDOWN:
            OnKeyDown(hwnd, *c, wParam, AltDown());
            return 0;
        case WM_SYSKEYDOWN:
            // Only the two arrows are taken with Alt. Other combinations go on to DefWindowProc,
            // so Alt+F4 does not toggle the list as F4 alone does.
            if (wParam == VK_DOWN || wParam == VK_UP) {
                OnKeyDown(hwnd, *c, wParam, true);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_CHAR:
            OnChar(hwnd, *c, static_cast<unsigned char>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            OnMouse(hwnd, *c, msg, PointFromLParam(lParam));
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            OnFocus(hwnd, *c, msg == WM_SETFOCUS);
            return 0;
        case WM_SETFONT: {
            // The default handling comes first so that FitField measures with the new font.
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            FitField(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case WM_ENABLE:
            // A disabled combo box must not keep a list down that holds the capture.
            if (!wParam) {
                CloseDrop(hwnd, false);
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETTEXT:
            // The text comes from the chosen item, or is empty with none chosen. wParam is the
            // buffer size including the NUL, and CopyOut cuts longer text to fit.
            return CopyOut(c->list.Valid(c->nSel) ? c->list.items[static_cast<std::size_t>(c->nSel)]
                                                  : std::string(),
                           reinterpret_cast<char*>(lParam), wParam);
        case WM_GETTEXTLENGTH:
            return c->list.Valid(c->nSel)
                       ? static_cast<LRESULT>(
                             c->list.items[static_cast<std::size_t>(c->nSel)].size())
                       : 0;
        case WM_SETTEXT:
            return SetText(hwnd, *c, lParam);
        default:
            if (msg >= CB_ADDSTRING && msg <= CB_GETDROPPEDSTATE) {
                return OnComboMessage(hwnd, *c, msg, wParam, lParam);
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT ComboListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null while CreateWindow is still running in OpenDrop and again after WM_DESTROY, so messages
    // at those times get the default handling.
    DropList* d = DropOf(hwnd);
    if (!d) {
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_DESTROY:
            delete d;
            SetControlData(hwnd, nullptr);
            return 0;
        case LXM_DRAW: {
            Combo* c = StateOf(d->hCombo);
            if (c) {
                DrawDrop(hwnd, *d, *c, *reinterpret_cast<const DrawContext*>(lParam));
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            OnDropMouse(hwnd, msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : msg,
                        PointFromLParam(lParam));
            return 0;
        case WM_VSCROLL:
            OnDropScroll(hwnd, wParam);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace lx::ctl
