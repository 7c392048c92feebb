// Helpers shared by the control classes.
#include <algorithm>
#include <cstring>

#include "platform/controls/controls_internal.h"
#include "platform/exchange/cp1252.h"

namespace lx::ctl {

// Gives the control classes their common ground: parent notifications, coordinate and clipping
// arithmetic, font measurements, text comparison, the item list and clipboard text. Most functions
// keep no state and ask the window or the current backend each time; ItemList owns its strings and
// reports a bad index by -1 or false. Its searches and sorted insertion rest on the case-ignoring
// comparisons here, so order and matching follow the same Windows-1252 rules.
void NotifyParent(HWND hwnd, WORD code) {
    HWND hParent = GetParent(hwnd);
    if (!hParent) {
        return;
    }
    SendMessage(hParent, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(GetDlgCtrlID(hwnd))),
                MAKELONG(HandleToWord(hwnd), code));
}

RECT ClientRectOf(HWND hwnd) {
    RECT rc{0, 0, 0, 0};
    GetClientRect(hwnd, &rc);
    return rc;
}

POINT PointFromLParam(LPARAM lParam) {
    // Each half is read as a signed 16-bit number, because a window with the capture gets points
    // left of or above itself: 0xFFFB means -5, not 65531.
    return POINT{static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                 static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}

RECT Inflated(const RECT& rc, int dx, int dy) {
    // Negative amounts shrink: 10, 10, 50, 30 with -2 and -2 becomes 12, 12, 48, 28.
    return RECT{rc.left - dx, rc.top - dy, rc.right + dx, rc.bottom + dy};
}

bool ShiftDown() {
    // GetKeyState sets the top bit while the key is held, which makes the result negative; the
    // toggle bit alone does not.
    return GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
}
bool CtrlDown() {
    return GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
}
bool AltDown() {
    return GetKeyState(static_cast<int>(VK_MENU)) < 0;
}

std::string RecordText(HWND hwnd) {
    // Asks DefWindowProc directly for the text kept with the window, bypassing any answer the
    // control's own procedure gives to WM_GETTEXT. The buffer has one byte more for the NUL, which
    // the final resize cuts off.
    LRESULT nLength = DefWindowProc(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (nLength <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(nLength) + 1, '\0');
    LRESULT nCopied =
        DefWindowProc(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(nCopied, 0, nLength)));
    return text;
}

HWND TopLevelOf(HWND hwnd) {
    // Climbs only while the window is a child. GetParent on a pop-up returns its owner, so without
    // the style test the climb would go on past a dialog to the window that owns it.
    HWND h = hwnd;
    while (h && (static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & WS_CHILD)) {
        HWND hParent = GetParent(h);
        if (!hParent) {
            break;
        }
        h = hParent;
    }
    return h;
}

DrawContext ClippedTo(const DrawContext& dc, const RECT& rc) {
    // rc is relative to the origin while the clip is not, so the origin is added first. With
    // origin x 100 and a clip from 100 to 200, an rc from 10 to 150 gives 110 to 200. Rectangles
    // that do not meet give an empty clip, not an inverted one.
    DrawContext inner = dc;
    inner.clip.left = std::max(dc.clip.left, rc.left + dc.origin.x);
    inner.clip.top = std::max(dc.clip.top, rc.top + dc.origin.y);
    inner.clip.right = std::min(dc.clip.right, rc.right + dc.origin.x);
    inner.clip.bottom = std::min(dc.clip.bottom, rc.bottom + dc.origin.y);
    if (inner.clip.right < inner.clip.left) {
        inner.clip.right = inner.clip.left;
    }
    if (inner.clip.bottom < inner.clip.top) {
        inner.clip.bottom = inner.clip.top;
    }
    return inner;
}

int CopyOut(const std::string& text, char* buffer, std::size_t room) {
    // room counts the NUL: "Windows" with a room of 5 stores "Wind" and returns 4.
    if (!buffer || room == 0) {
        return 0;
    }
    std::size_t n = std::min(text.size(), room - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int TextWidth(HWND hwnd, const std::string& text, std::size_t length) {
    if (length == 0) {
        return 0;
    }
    // A length past the end measures the whole text.
    length = std::min(length, text.size());
    return CurrentBackend().MeasureText(WindowFont(hwnd), text.data(), static_cast<int>(length)).cx;
}

int LineHeight(HWND hwnd) {
    // Never below 1, because callers divide by it to count rows.
    return std::max(1, CurrentBackend().GetFontMetrics(WindowFont(hwnd)).height);
}

int AverageCharWidth(HWND hwnd) {
    return std::max(1, CurrentBackend().GetFontMetrics(WindowFont(hwnd)).averageWidth);
}

// Case is matched by the converter's own rules, the same the profile and file names use.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    return prefix.size() <= text.size() &&
           Cp1252EqualNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

int CompareIgnoringCase(const std::string& a, const std::string& b) {
    // Returns -1, 0 or 1. The first differing upper-case byte decides; if one text begins the
    // other, the shorter comes first, so "Ab" is before "abc".
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = Cp1252ToUpper(static_cast<unsigned char>(a[i]));
        int cb = Cp1252ToUpper(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

std::string FromLParam(LPARAM lParam) {
    const char* p = reinterpret_cast<const char*>(lParam);
    return p ? std::string(p) : std::string();
}

int ItemList::Add(const std::string& text, bool sorted) {
    // A sorted insertion expects the items to be in order already. upper_bound puts a text after
    // those equal to it, so equal texts keep the order they were added in.
    auto where = items.end();
    if (sorted) {
        where = std::upper_bound(items.begin(), items.end(), text,
                                 [](const std::string& a, const std::string& b) {
                                     return CompareIgnoringCase(a, b) < 0;
                                 });
    }
    // Read the index after the insertion: it may move the items to new storage.
    auto inserted = items.insert(where, text);
    return static_cast<int>(inserted - items.begin());
}

int ItemList::Insert(int index, const std::string& text) {
    // -1 appends, and so does an index equal to the count; other indices outside the list change
    // nothing and return -1.
    if (index == -1) {
        index = Count();
    }
    if (index < 0 || index > Count()) {
        return -1;
    }
    items.insert(items.begin() + index, text);
    return index;
}

int ItemList::FindPrefix(int start, const std::string& prefix) const {
    int n = Count();
    if (n == 0) {
        return -1;
    }
    // Starts after the given item and wraps, looking at that item last: with 5 items and start 3
    // the order is 4, 0, 1, 2, 3.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (StartsWithIgnoringCase(items[static_cast<std::size_t>(i)], prefix)) {
            return i;
        }
    }
    return -1;
}

bool ItemList::Erase(int index, int& sel) {
    if (!Valid(index)) {
        return false;
    }
    items.erase(items.begin() + index);
    // Keeps sel on the same item: with sel 3, erasing item 1 makes it 2, and erasing item 3 itself
    // makes it -1.
    if (sel == index) {
        sel = -1;
    } else if (sel > index) {
        --sel;
    }
    return true;
}

int ItemList::CopyItem(int index, char* buffer) const {
    if (!Valid(index) || !buffer) {
        return -1;
    }
    const std::string& text = items[static_cast<std::size_t>(index)];
    // Copies the NUL as well and checks no size, so the buffer needs Length(index) + 1 bytes.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

int ItemList::Length(int index) const {
    return Valid(index) ? static_cast<int>(items[static_cast<std::size_t>(index)].size()) : -1;
}

bool ReadClipboard(HWND owner, std::string& text) {
    text.clear();
    if (!OpenClipboard(owner)) {
        return false;
    }
    bool bFound = false;
    if (IsClipboardFormatAvailable(CF_TEXT)) {
        // The handle stays the clipboard's property: it is locked and unlocked here but not freed.
        // An empty text still counts as found.
        HGLOBAL hData = GetClipboardData(CF_TEXT);
        const char* p = hData ? static_cast<const char*>(GlobalLock(hData)) : nullptr;
        if (p) {
            // The block may lack its NUL: never read past its size.
            DWORD nSize = GlobalSize(hData);
            text.assign(p, strnlen(p, nSize));
            GlobalUnlock(hData);
            bFound = true;
        }
    }
    CloseClipboard();
    return bFound;
}

bool WriteClipboard(HWND owner, const std::string& text) {
    // The block is filled before the clipboard is opened, so a failed allocation leaves the old
    // contents alone.
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(text.size() + 1));
    if (!hMem) {
        return false;
    }
    char* p = static_cast<char*>(GlobalLock(hMem));
    if (!p) {
        GlobalFree(hMem);
        return false;
    }
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    GlobalUnlock(hMem);
    if (!OpenClipboard(owner)) {
        GlobalFree(hMem);
        return false;
    }
    EmptyClipboard();
    bool bTaken = SetClipboardData(CF_TEXT, hMem) != nullptr;
    CloseClipboard();
    // Once SetClipboardData succeeds the system owns the block; it may be freed here only when it
    // was not taken.
    if (!bTaken) {
        GlobalFree(hMem);
    }
    return bTaken;
}

}  // namespace lx::ctl
