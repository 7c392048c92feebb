// What the control classes share: notifications, item lists, text helpers, the clipboard and
// the scroll bars drawn inside list boxes and combo box drop-downs.
#pragma once

#include <string>
#include <vector>

#include "platform/window/window_internal.h"

namespace lx::ctl {

// ---------------------------------------------------------------------------------------------
// Window helpers
// ---------------------------------------------------------------------------------------------
// WM_COMMAND to the parent: wParam = control id, lParam = MAKELONG(handle, code).
void NotifyParent(HWND hwnd, WORD code);
RECT ClientRectOf(HWND hwnd);
// Mouse coordinates travel as signed 16-bit words.
POINT PointFromLParam(LPARAM lParam);
RECT Inflated(const RECT& rc, int dx, int dy);
bool ShiftDown();
bool CtrlDown();
bool AltDown();
// The window's own text as the window table keeps it.
std::string RecordText(HWND hwnd);
// Walks up through the parents of child windows.
HWND TopLevelOf(HWND hwnd);
// A copy of dc that draws only inside rc (client coordinates of dc's window).
DrawContext ClippedTo(const DrawContext& dc, const RECT& rc);
// Copies text into a caller's buffer of room bytes (room counts the NUL); returns the length.
int CopyOut(const std::string& text, char* buffer, std::size_t room);
int TextWidth(HWND hwnd, const std::string& text, std::size_t length);
int LineHeight(HWND hwnd);
int AverageCharWidth(HWND hwnd);

// ---------------------------------------------------------------------------------------------
// Windows-1252 text
// ---------------------------------------------------------------------------------------------
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix);
int CompareIgnoringCase(const std::string& a, const std::string& b);
// Null pointers stand for the empty text.
std::string FromLParam(LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// Items of a list box or combo box
// ---------------------------------------------------------------------------------------------
struct ItemList {
    std::vector<std::string> items;

    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    // In place among sorted items, else at the end; returns the index.
    int Add(const std::string& text, bool sorted);
    // index -1 appends; returns the index, or -1 when index is past the end.
    int Insert(int index, const std::string& text);
    // The first item after start (-1: from the top) that begins with prefix, ignoring case;
    // the search wraps round to the top. -1 when none does.
    int FindPrefix(int start, const std::string& prefix) const;
    // Removes an item and keeps sel on the same item (-1 when it was the one removed).
    bool Erase(int index, int& sel);
    // Copies an item with its NUL into buffer; the classic messages carry no buffer size, so
    // the caller sized it by the item's length. -1 when index is not an item.
    int CopyItem(int index, char* buffer) const;
    int Length(int index) const;
};

// ---------------------------------------------------------------------------------------------
// Rows of a list: the list box and the combo box's drop-down show their items the same way
// ---------------------------------------------------------------------------------------------
// Where a navigation key moves a selection from nFrom (-1: none) among nCount rows, nPage rows
// a page; -1 when vk is not a navigation key or there are no rows.
int NavigationTarget(WPARAM vk, int nFrom, int nCount, int nPage);
// The first visible row after scrolling the least that shows nRow among nRows visible rows.
int TopShowing(int nRow, int nTop, int nRows);

// The visible rows: their items, the first shown, the row height and the text's placement.
struct RowView {
    const ItemList& list;
    RECT content;    // where the rows are, inside the border and left of the bars
    int nTop;        // the first visible row
    int nRowHeight;  // pixels per row

    int VisibleRows() const;
    // The row under pt, or -1 off the rows.
    int RowAt(POINT pt) const;
    // nSel is filled as selected; nFocus (-1: none) gets the focus rectangle; the text spans
    // nTextLeft .. nTextRight.
    void Draw(const DrawContext& dc, int nSel, int nFocus, int nTextLeft, int nTextRight,
              bool bEnabled) const;
};

// ---------------------------------------------------------------------------------------------
// Clipboard text through the public clipboard functions
// ---------------------------------------------------------------------------------------------
bool ReadClipboard(HWND owner, std::string& text);
bool WriteClipboard(HWND owner, const std::string& text);

// ---------------------------------------------------------------------------------------------
// Scroll bars inside a control's rectangle
// ---------------------------------------------------------------------------------------------
struct ScrollState {
    int min = 0;
    int max = 0;
    int pos = 0;
    bool Scrollable() const { return max > min; }
};

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// A bar's rectangle in the control's client coordinates; empty when the bar is not shown.
struct ScrollLayout {
    RECT content;  // inside the border, left of and above the bars
    RECT vbar;
    RECT hbar;
    RECT vhit;  // where a press counts for the bar: the bar and the border beside it
    RECT hhit;
    bool hasV = false;
    bool hasH = false;
};

// The bars sit inside the sunken border at the right and bottom edges.
ScrollLayout LayoutScrollBars(const RECT& client, int border, bool showV, bool showH);
void DrawScrollBar(const DrawContext& dc, const RECT& bar, bool vertical, const ScrollState& s,
                   bool enabled);
ScrollPart HitScrollBar(const RECT& bar, bool vertical, const ScrollState& s, POINT pt);
// The position whose thumb would sit with its leading edge at offset pixels into the track.
int ScrollPosFromThumb(const RECT& bar, bool vertical, const ScrollState& s, int offset);
RECT ThumbRect(const RECT& bar, bool vertical, const ScrollState& s);

// A press on a bar, followed until the button comes up.
struct ScrollTrack {
    bool active = false;
    bool vertical = true;
    ScrollPart part = ScrollPart::None;
    int grabOffset = 0;  // pointer offset within the thumb while dragging
    int dragPos = 0;     // the position last reported while dragging
};

// The bars of a control that scrolls itself by the codes it sends to itself.
struct ScrollBars {
    ScrollLayout layout;
    ScrollTrack track;

    // Starts a press when pt is on a shown, scrollable bar; sends the first code to hwnd.
    bool MouseDown(HWND hwnd, POINT pt);
    void MouseMove(HWND hwnd, POINT pt);
    void MouseUp(HWND hwnd, POINT pt);
};

WORD ScrollCodeFor(ScrollPart part);
ScrollState ReadScrollState(HWND hwnd, int bar);
// Sends WM_VSCROLL or WM_HSCROLL with code (and position for the thumb codes) to hwnd itself.
void SendScroll(HWND hwnd, bool vertical, WORD code, int pos);

// Window procedures of the classes.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The class of a combo box's drop-down window.
inline constexpr const char* kComboListClass = "LXCOMBOLIST";

}  // namespace lx::ctl
