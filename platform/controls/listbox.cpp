// The "LISTBOX" class: a single-selection list of texts with its own scroll bars.
//
// The vertical scroll position is the top index, over 0 .. count - visible rows. With nothing
// to scroll the range is 0 .. 0; a list with LBS_DISABLENOSCROLL then shows its bar disabled,
// so an empty list reports a range of 0 .. 0. The horizontal position is in pixels, over
// 0 .. extent - width of the rows.
#include <algorithm>

#include "platform/controls/controls_internal.h"

namespace lx::ctl {

namespace {

constexpr int kTextMargin = 2;    // between the row's left edge and its text
constexpr int kWheelRows = 3;     // rows scrolled per wheel notch
constexpr int kWheelDelta = 120;  // one notch in WM_MOUSEWHEEL's high word

// What the bars' layout depends on besides the rows and the extent, and the four ways the bars
// can show laid out for it: a list being filled asks for its layout at every row it gets.
struct LayoutCache {
    bool bValid = false;
    DWORD style = 0;
    RECT client{0, 0, 0, 0};
    int nBorder = 0;
    int nBarSize = 0;
    int nRowHeight = 0;
    ScrollLayout aLayouts[2][2];  // by [vertical bar shown][horizontal bar shown]
    int anRows[2][2] = {};        // the whole rows each layout shows
};

struct ListBox {
    ItemList list;
    int nSel = -1;    // selected row, -1 for none
    int nCaret = 0;   // row with the focus rectangle
    int nTop = 0;     // first visible row
    int nExtent = 0;  // horizontal extent in pixels
    int nHPos = 0;    // horizontal scroll position in pixels
    bool bFocus = false;
    int nAskedHeight = 0;    // the height the list was given, before fitting whole rows
    bool bFitting = false;   // the list is resizing itself
    bool bDragging = false;  // the button went down on a row and is still down
    ScrollBars bars;
    LayoutCache layouts;
    bool bStale = false;  // rows changed since the layout and the bars were brought up to date
};

ListBox* StateOf(HWND hwnd) {
    return static_cast<ListBox*>(GetControlData(hwnd));
}
DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}
bool Notifies(HWND hwnd) {
    return (StyleOf(hwnd) & LBS_NOTIFY) != 0;
}

RowView RowsOf(HWND hwnd, const ListBox& lb, const RECT& content) {
    return RowView{lb.list, content, lb.nTop, LineHeight(hwnd)};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The four layouts for the list's present style, size and font, made again when one changed.
const LayoutCache& LayoutsOf(HWND hwnd, ListBox& lb) {
    LayoutCache key;
    key.style = StyleOf(hwnd);
    key.client = ClientRectOf(hwnd);
    key.nBorder = BorderSize();
    key.nBarSize = ScrollBarSize();
    key.nRowHeight = LineHeight(hwnd);
    LayoutCache& c = lb.layouts;
    if (c.bValid && c.style == key.style && SameRect(c.client, key.client) &&
        c.nBorder == key.nBorder && c.nBarSize == key.nBarSize && c.nRowHeight == key.nRowHeight) {
        return c;
    }
    key.bValid = true;
    for (int v = 0; v < 2; ++v) {
        for (int h = 0; h < 2; ++h) {
            key.aLayouts[v][h] = LayoutScrollBars(key.client, key.nBorder, v != 0, h != 0);
            key.anRows[v][h] =
                RowView{lb.list, key.aLayouts[v][h].content, 0, key.nRowHeight}.VisibleRows();
        }
    }
    c = key;
    return c;
}

// Which bars show depends on the room left by the other bar; once shown a bar stays shown,
// so this settles within two rounds. nRows gets the whole rows the layout shows.
ScrollLayout ComputeLayout(HWND hwnd, ListBox& lb, int& nRows) {
    const LayoutCache& c = LayoutsOf(hwnd, lb);
    bool bAlways = (c.style & LBS_DISABLENOSCROLL) != 0;
    bool bWantV = (c.style & WS_VSCROLL) != 0;
    bool bWantH = (c.style & WS_HSCROLL) != 0;
    bool bShowV = bWantV && bAlways;
    bool bShowH = bWantH && bAlways;
    for (int nRound = 0; nRound < 3; ++nRound) {
        const RECT& content = c.aLayouts[bShowV][bShowH].content;
        bool bNeedV = bShowV || (bWantV && lb.list.Count() > c.anRows[bShowV][bShowH]);
        bool bNeedH = bShowH || (bWantH && lb.nExtent > content.right - content.left);
        if (bNeedV == bShowV && bNeedH == bShowH) {
            break;
        }
        bShowV = bNeedV;
        bShowH = bNeedH;
    }
    nRows = c.anRows[bShowV][bShowH];
    return c.aLayouts[bShowV][bShowH];
}

int VisibleRows(HWND hwnd, const ListBox& lb) {
    return RowsOf(hwnd, lb, lb.bars.layout.content).VisibleRows();
}

int MaxTop(HWND hwnd, const ListBox& lb) {
    return std::max(0, lb.list.Count() - VisibleRows(hwnd, lb));
}

int MaxHPos(const ListBox& lb) {
    const RECT& c = lb.bars.layout.content;
    return std::max(0, lb.nExtent - static_cast<int>(c.right - c.left));
}

// Brings the layout, the scroll state in the window record and the picture up to date.
void Refresh(HWND hwnd, ListBox& lb) {
    int nRows = 1;
    lb.bars.layout = ComputeLayout(hwnd, lb, nRows);
    int nMaxTop = std::max(0, lb.list.Count() - nRows);
    lb.nTop = std::clamp(lb.nTop, 0, nMaxTop);
    lb.nHPos = std::clamp(lb.nHPos, 0, MaxHPos(lb));
    lb.nCaret = std::clamp(lb.nCaret, 0, std::max(0, lb.list.Count() - 1));
    SetScrollRange(hwnd, SB_VERT, 0, nMaxTop, FALSE);
    SetScrollPos(hwnd, SB_VERT, lb.nTop, FALSE);
    SetScrollRange(hwnd, SB_HORZ, 0, MaxHPos(lb), FALSE);
    SetScrollPos(hwnd, SB_HORZ, lb.nHPos, FALSE);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Rows added, removed or emptied: the layout and the bars wait until anything asks for them
// (another message, the bars' state read or drawn), so that filling a list row by row lays it
// out once. The picture is out of date at once.
void RowsChanged(HWND hwnd, ListBox& lb) {
    if (!lb.bStale) {
        lb.bStale = true;
        SetScrollStale(hwnd, true);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void Settle(HWND hwnd, ListBox& lb) {
    if (lb.bStale) {
        lb.bStale = false;
        SetScrollStale(hwnd, false);
        Refresh(hwnd, lb);
    }
}

// The messages that only change the rows, and so leave the layout stale.
bool ChangesRowsOnly(UINT msg) {
    return msg == LB_ADDSTRING || msg == LB_INSERTSTRING || msg == LB_DELETESTRING ||
           msg == LB_RESETCONTENT || msg == WM_DESTROY;
}

void SetTop(HWND hwnd, ListBox& lb, int nTop) {
    lb.nTop = nTop;
    Refresh(hwnd, lb);
}

void EnsureVisible(HWND hwnd, ListBox& lb, int nRow) {
    lb.nTop = TopShowing(nRow, lb.nTop, VisibleRows(hwnd, lb));
    Refresh(hwnd, lb);
}

// A change the user made: the parent hears of it when the row really changed.
void SelectByUser(HWND hwnd, ListBox& lb, int nRow) {
    if (!lb.list.Valid(nRow)) {
        return;
    }
    bool bChanged = nRow != lb.nSel;
    lb.nSel = nRow;
    lb.nCaret = nRow;
    EnsureVisible(hwnd, lb, nRow);
    if (bChanged && Notifies(hwnd)) {
        NotifyParent(hwnd, LBN_SELCHANGE);
    }
}

// The row a navigation key leads to, or -1 when the key is not one of them. With nothing
// selected a step key selects the caret row, brought into the visible rows first.
int KeyTarget(WPARAM vk, const ListBox& lb, int nRows) {
    int nCount = lb.list.Count();
    int nRow = NavigationTarget(vk, lb.nSel, nCount, std::max(1, nRows - 1));
    if (nRow >= 0 && lb.nSel < 0 && vk != VK_HOME && vk != VK_END) {
        return std::clamp(lb.nCaret, lb.nTop, std::min(nCount - 1, lb.nTop + nRows - 1));
    }
    return nRow;
}

int RowAt(HWND hwnd, const ListBox& lb, POINT pt) {
    return RowsOf(hwnd, lb, lb.bars.layout.content).RowAt(pt);
}

// Without LBS_NOINTEGRALHEIGHT the list shrinks to show only whole rows.
void FitHeight(HWND hwnd, ListBox& lb) {
    DWORD style = StyleOf(hwnd);
    if (style & LBS_NOINTEGRALHEIGHT) {
        return;
    }
    bool bHBar = (style & WS_HSCROLL) && (style & LBS_DISABLENOSCROLL);
    int nFrame = 2 * BorderSize() + (bHBar ? ScrollBarSize() : 0);
    int h = LineHeight(hwnd);
    int nHeight = std::max(1, (lb.nAskedHeight - nFrame) / h) * h + nFrame;
    RECT rc = ClientRectOf(hwnd);
    if (nHeight != rc.bottom - rc.top) {
        lb.bFitting = true;
        SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left, nHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        lb.bFitting = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------------------------
LRESULT OnCreate(HWND hwnd) {
    auto* lb = new ListBox;
    lb->nAskedHeight = static_cast<int>(ClientRectOf(hwnd).bottom);
    SetControlData(hwnd, lb);
    FitHeight(hwnd, *lb);
    Refresh(hwnd, *lb);
    return 0;
}

void OnResize(HWND hwnd, ListBox& lb, UINT msg) {
    if (msg == WM_SIZE && !lb.bFitting) {
        lb.nAskedHeight = static_cast<int>(ClientRectOf(hwnd).bottom);
    }
    if (!lb.bFitting) {
        FitHeight(hwnd, lb);
    }
    Refresh(hwnd, lb);
}

void OnDestroy(HWND hwnd) {
    delete StateOf(hwnd);
    SetControlData(hwnd, nullptr);
}

void OnKeyDown(HWND hwnd, ListBox& lb, WPARAM vk) {
    int nRow = KeyTarget(vk, lb, VisibleRows(hwnd, lb));
    if (nRow >= 0) {
        SelectByUser(hwnd, lb, nRow);
    }
}

void OnChar(HWND hwnd, ListBox& lb, unsigned char ch) {
    if (ch < 0x20) {
        return;
    }
    int nRow =
        lb.list.FindPrefix(lb.nSel >= 0 ? lb.nSel : -1, std::string(1, static_cast<char>(ch)));
    if (nRow >= 0) {
        SelectByUser(hwnd, lb, nRow);
    }
}

// A press on a scroll bar scrolls and leaves the focus where it was; a press on the rows takes
// the focus.
void OnButtonDown(HWND hwnd, ListBox& lb, POINT pt, bool bDouble) {
    if (lb.bars.MouseDown(hwnd, pt)) {
        return;
    }
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    int nRow = RowAt(hwnd, lb, pt);
    if (nRow < 0) {
        return;
    }
    if (!bDouble) {
        lb.bDragging = true;
        SetCapture(hwnd);
    }
    SelectByUser(hwnd, lb, nRow);
    if (bDouble && IsWindow(hwnd) && Notifies(hwnd)) {
        NotifyParent(hwnd, LBN_DBLCLK);
    }
}

// While the button is held the selection follows the pointer over the visible rows.
void OnMouseMove(HWND hwnd, ListBox& lb, POINT pt) {
    if (!lb.bDragging) {
        lb.bars.MouseMove(hwnd, pt);
        return;
    }
    int nCount = lb.list.Count();
    if (nCount == 0) {
        return;
    }
    const RECT& c = lb.bars.layout.content;
    int nOffset = pt.y < c.top ? 0 : static_cast<int>(pt.y - c.top) / LineHeight(hwnd);
    int nLast = std::min(nCount - 1, lb.nTop + VisibleRows(hwnd, lb) - 1);
    SelectByUser(hwnd, lb, std::clamp(lb.nTop + nOffset, lb.nTop, nLast));
}

void EndDrag(HWND hwnd, ListBox& lb) {
    if (lb.bDragging) {
        lb.bDragging = false;
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
    }
}

void OnButtonUp(HWND hwnd, ListBox& lb, POINT pt) {
    if (lb.bDragging) {
        EndDrag(hwnd, lb);
        return;
    }
    lb.bars.MouseUp(hwnd, pt);
}

// The list's own answer to the scroll codes: move the top row or the horizontal offset.
void OnScroll(HWND hwnd, ListBox& lb, bool bVertical, WPARAM wParam) {
    WORD code = LOWORD(wParam);
    int nThumb = static_cast<std::int16_t>(HIWORD(wParam));
    int nLine = bVertical ? 1 : AverageCharWidth(hwnd);
    const RECT& c = lb.bars.layout.content;
    int nPage = bVertical ? VisibleRows(hwnd, lb) : std::max(1, static_cast<int>(c.right - c.left));
    int nMax = bVertical ? MaxTop(hwnd, lb) : MaxHPos(lb);
    int& nPos = bVertical ? lb.nTop : lb.nHPos;
    switch (code) {
        case SB_LINEUP:
            nPos -= nLine;
            break;
        case SB_LINEDOWN:
            nPos += nLine;
            break;
        case SB_PAGEUP:
            nPos -= nPage;
            break;
        case SB_PAGEDOWN:
            nPos += nPage;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            nPos = nThumb;
            break;
        case SB_TOP:
            nPos = 0;
            break;
        case SB_BOTTOM:
            nPos = nMax;
            break;
        default:
            return;
    }
    Refresh(hwnd, lb);
}

void OnWheel(HWND hwnd, ListBox& lb, WPARAM wParam) {
    int nDelta = static_cast<std::int16_t>(HIWORD(wParam));
    int nNotches = nDelta / kWheelDelta;
    if (nNotches == 0 && nDelta != 0) {
        nNotches = nDelta > 0 ? 1 : -1;
    }
    SetTop(hwnd, lb, lb.nTop - nNotches * kWheelRows);
}

void OnFocus(HWND hwnd, ListBox& lb, bool bFocus) {
    if (!bFocus) {
        EndDrag(hwnd, lb);
    }
    lb.bFocus = bFocus;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, bFocus ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

void DrawRows(HWND hwnd, const ListBox& lb, const DrawContext& dc, bool bEnabled) {
    const RECT& c = lb.bars.layout.content;
    int nTextLeft = c.left + Px(kTextMargin) - lb.nHPos;
    int nTextRight = std::max(static_cast<int>(c.right), nTextLeft + lb.nExtent);
    RowsOf(hwnd, lb, c)
        .Draw(dc, lb.nSel, lb.bFocus ? lb.nCaret : -1, nTextLeft, nTextRight, bEnabled);
}

void OnDraw(HWND hwnd, const ListBox& lb, const DrawContext& dc) {
    bool bEnabled = IsWindowEnabled(hwnd) != FALSE;
    RECT client = ClientRectOf(hwnd);
    const ScrollLayout& l = lb.bars.layout;
    dc.Fill(client, kColorWindow);
    DrawRows(hwnd, lb, dc, bEnabled);
    if (l.hasV) {
        DrawScrollBar(dc, l.vbar, true, ReadScrollState(hwnd, SB_VERT), bEnabled);
    }
    if (l.hasH) {
        DrawScrollBar(dc, l.hbar, false, ReadScrollState(hwnd, SB_HORZ), bEnabled);
    }
    if (l.hasV && l.hasH) {
        dc.Fill(RECT{l.vbar.left, l.hbar.top, l.vbar.right, l.hbar.bottom}, kColorFace);
    }
    dc.Bevel(client, kBevelSunken);
}

// ---------------------------------------------------------------------------------------------
// The LB_ messages
// ---------------------------------------------------------------------------------------------
LRESULT AddItem(HWND hwnd, ListBox& lb, int nIndex, LPARAM lParam, bool bSorted) {
    std::string text = FromLParam(lParam);
    int nAt = bSorted ? lb.list.Add(text, true) : lb.list.Insert(nIndex, text);
    if (nAt < 0) {
        return LB_ERR;
    }
    if (lb.nSel >= nAt) {
        ++lb.nSel;
    }
    RowsChanged(hwnd, lb);
    return nAt;
}

LRESULT DeleteItem(HWND hwnd, ListBox& lb, int nIndex) {
    if (!lb.list.Erase(nIndex, lb.nSel)) {
        return LB_ERR;
    }
    RowsChanged(hwnd, lb);
    return lb.list.Count();
}

LRESULT SetCurSel(HWND hwnd, ListBox& lb, int nIndex) {
    if (nIndex == -1) {
        lb.nSel = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return LB_ERR;
    }
    if (!lb.list.Valid(nIndex)) {
        return LB_ERR;
    }
    lb.nSel = nIndex;
    lb.nCaret = nIndex;
    EnsureVisible(hwnd, lb, nIndex);
    return nIndex;
}

LRESULT SetTopIndex(HWND hwnd, ListBox& lb, int nIndex) {
    if (nIndex < 0 || (nIndex >= lb.list.Count() && nIndex != 0)) {
        return LB_ERR;
    }
    SetTop(hwnd, lb, nIndex);
    return 0;
}

LRESULT OnListMessage(HWND hwnd, ListBox& lb, UINT msg, WPARAM wParam, LPARAM lParam) {
    int nIndex = static_cast<int>(static_cast<LRESULT>(wParam));
    switch (msg) {
        case LB_ADDSTRING:
            return AddItem(hwnd, lb, -1, lParam, (StyleOf(hwnd) & LBS_SORT) != 0);
        case LB_INSERTSTRING:
            return AddItem(hwnd, lb, nIndex, lParam, false);
        case LB_DELETESTRING:
            return DeleteItem(hwnd, lb, nIndex);
        case LB_RESETCONTENT:
            lb.list.items.clear();
            lb.nSel = -1;
            lb.nCaret = 0;
            lb.nTop = 0;
            RowsChanged(hwnd, lb);
            return 0;
        case LB_SETCURSEL:
            return SetCurSel(hwnd, lb, nIndex);
        case LB_GETCURSEL:
            return lb.nSel;
        case LB_GETTEXT:
            return lb.list.CopyItem(nIndex, reinterpret_cast<char*>(lParam));
        case LB_GETTEXTLEN:
            return lb.list.Length(nIndex);
        case LB_GETCOUNT:
            return lb.list.Count();
        case LB_SETTOPINDEX:
            return SetTopIndex(hwnd, lb, nIndex);
        case LB_GETTOPINDEX:
            return lb.nTop;
        case LB_SETHORIZONTALEXTENT:
            lb.nExtent = static_cast<WORD>(wParam);
            Refresh(hwnd, lb);
            return 0;
        case LB_GETHORIZONTALEXTENT:
            return lb.nExtent;
        case LB_GETITEMHEIGHT:
            return LineHeight(hwnd);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        return OnCreate(hwnd);
    }
    ListBox* lb = StateOf(hwnd);
    if (!lb) {
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    if (!ChangesRowsOnly(msg)) {
        Settle(hwnd, *lb);
    }
    switch (msg) {
        case LXM_SETTLE:
            return 0;
        case WM_DESTROY:
            OnDestroy(hwnd);
            return 0;
        case LXM_DRAW:
            OnDraw(hwnd, *lb, *reinterpret_cast<const DrawContext*>(lParam));
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, *lb, wParam);
            return 0;
        case WM_CHAR:
            OnChar(hwnd, *lb, static_cast<unsigned char>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnButtonDown(hwnd, *lb, PointFromLParam(lParam), msg == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(hwnd, *lb, PointFromLParam(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp(hwnd, *lb, PointFromLParam(lParam));
            return 0;
        case WM_MOUSEWHEEL:
            OnWheel(hwnd, *lb, wParam);
            return 0;
        case WM_VSCROLL:
        case WM_HSCROLL:
            OnScroll(hwnd, *lb, msg == WM_VSCROLL, wParam);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            OnFocus(hwnd, *lb, msg == WM_SETFOCUS);
            return 0;
        case WM_SETFONT:
        case WM_SIZE: {
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            OnResize(hwnd, *lb, msg);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        default:
            if (msg >= LB_ADDSTRING && msg <= LB_GETITEMHEIGHT) {
                return OnListMessage(hwnd, *lb, msg, wParam, lParam);
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace lx::ctl
