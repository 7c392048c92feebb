// The "EDIT" class: a single-line field that scrolls its text sideways to keep the caret in
// view. Every change of the text, typed or set by the program, sends EN_UPDATE and then
// EN_CHANGE to the parent.
#include <algorithm>

#include "platform/controls/controls_internal.h"

namespace lx::ctl {

namespace {

constexpr std::size_t kDefaultLimit = 30000;
constexpr std::size_t kMaxLimit = 0x7FFE;
constexpr int kMargin = 1;  // between the border and the text

struct Edit {
    std::string text;
    std::size_t nLimit = kDefaultLimit;
    std::size_t nCaret = 0;   // where the caret is; one end of the selection
    std::size_t nAnchor = 0;  // the other end
    int nScroll = 0;          // pixels of text scrolled out at the left
    bool bFocus = false;
    bool bSelecting = false;  // the mouse button is down in the field

    std::size_t SelStart() const { return std::min(nCaret, nAnchor); }
    std::size_t SelEnd() const { return std::max(nCaret, nAnchor); }
    bool HasSelection() const { return nCaret != nAnchor; }
};

Edit* StateOf(HWND hwnd) {
    return static_cast<Edit*>(GetControlData(hwnd));
}

RECT TextArea(HWND hwnd) {
    RECT rc = ClientRectOf(hwnd);
    return RECT{rc.left + BorderSize() + Px(kMargin), rc.top + BorderSize(),
                rc.right - BorderSize() - Px(kMargin), rc.bottom - BorderSize()};
}

// Keeps the caret inside the visible part, jumping a third of the width when it leaves it.
void ScrollToCaret(HWND hwnd, Edit& e) {
    RECT area = TextArea(hwnd);
    int nWidth = std::max(1, static_cast<int>(area.right - area.left));
    int nCaretX = TextWidth(hwnd, e.text, e.nCaret);
    int nTextWidth = TextWidth(hwnd, e.text, e.text.size());
    if (nCaretX < e.nScroll) {
        e.nScroll = std::max(0, nCaretX - nWidth / 3);
    } else if (nCaretX - e.nScroll >= nWidth) {
        e.nScroll = nCaretX - nWidth + 1 + nWidth / 3;
    }
    e.nScroll = std::clamp(e.nScroll, 0, std::max(0, nTextWidth - nWidth + 1));
    if (nCaretX - e.nScroll >= nWidth) {
        e.nScroll = nCaretX - nWidth + 1;
    }
}

void Redraw(HWND hwnd, Edit& e) {
    ScrollToCaret(hwnd, e);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The window table keeps the text too, so that every way of reading a window's text agrees.
void TextChanged(HWND hwnd, Edit& e) {
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
    Redraw(hwnd, e);
    NotifyParent(hwnd, EN_UPDATE);
    if (IsWindow(hwnd)) {
        NotifyParent(hwnd, EN_CHANGE);
    }
}

void RefuseInput(HWND hwnd) {
    MessageBeep(0);
    NotifyParent(hwnd, EN_MAXTEXT);
}

// Replaces the selection with insert, cut to what the limit leaves room for.
void ReplaceSelection(HWND hwnd, Edit& e, std::string insert) {
    std::size_t nStart = e.SelStart();
    std::size_t nKept = e.text.size() - (e.SelEnd() - nStart);
    std::size_t nRoom = e.nLimit > nKept ? e.nLimit - nKept : 0;
    bool bCut = insert.size() > nRoom;
    if (bCut) {
        insert.resize(nRoom);
    }
    if (insert.empty() && !e.HasSelection()) {
        if (bCut) {
            RefuseInput(hwnd);
        }
        return;
    }
    e.text.replace(nStart, e.SelEnd() - nStart, insert);
    e.nCaret = e.nAnchor = nStart + insert.size();
    TextChanged(hwnd, e);
    if (bCut && IsWindow(hwnd)) {
        RefuseInput(hwnd);
    }
}

// A single-line field takes a pasted text's first line, without control characters.
std::string FirstLine(const std::string& text) {
    std::string line;
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        if (b == '\r' || b == '\n') {
            break;
        }
        if (b >= 0x20 && b != 0x7F) {
            line.push_back(ch);
        }
    }
    return line;
}

void Copy(HWND hwnd, const Edit& e) {
    if (e.HasSelection()) {
        WriteClipboard(hwnd, e.text.substr(e.SelStart(), e.SelEnd() - e.SelStart()));
    }
}

void Cut(HWND hwnd, Edit& e) {
    if (e.HasSelection() &&
        WriteClipboard(hwnd, e.text.substr(e.SelStart(), e.SelEnd() - e.SelStart()))) {
        ReplaceSelection(hwnd, e, std::string());
    }
}

void Paste(HWND hwnd, Edit& e) {
    std::string clip;
    if (ReadClipboard(hwnd, clip)) {
        ReplaceSelection(hwnd, e, FirstLine(clip));
    }
}

void MoveCaret(HWND hwnd, Edit& e, std::size_t nTo, bool bExtend) {
    e.nCaret = std::min(nTo, e.text.size());
    if (!bExtend) {
        e.nAnchor = e.nCaret;
    }
    Redraw(hwnd, e);
}

// The start of the word before or after pos: Ctrl with Left or Right jumps there.
std::size_t WordStop(const std::string& text, std::size_t pos, bool bLeft) {
    auto IsSpace = [&text](std::size_t i) { return text[i] == ' '; };
    if (bLeft) {
        while (pos > 0 && IsSpace(pos - 1)) {
            --pos;
        }
        while (pos > 0 && !IsSpace(pos - 1)) {
            --pos;
        }
        return pos;
    }
    while (pos < text.size() && !IsSpace(pos)) {
        ++pos;
    }
    while (pos < text.size() && IsSpace(pos)) {
        ++pos;
    }
    return pos;
}

// Left and Right without Shift first collapse a selection onto its near end.
void OnArrow(HWND hwnd, Edit& e, bool bLeft, bool bShift) {
    std::size_t nTo = e.nCaret;
    if (CtrlDown()) {
        nTo = WordStop(e.text, nTo, bLeft);
    } else if (!bShift && e.HasSelection()) {
        nTo = bLeft ? e.SelStart() : e.SelEnd();
    } else if (bLeft) {
        nTo = nTo > 0 ? nTo - 1 : 0;
    } else {
        nTo = nTo + 1;
    }
    MoveCaret(hwnd, e, nTo, bShift);
}

void DeleteForward(HWND hwnd, Edit& e) {
    if (!e.HasSelection()) {
        if (e.nCaret >= e.text.size()) {
            return;
        }
        e.nAnchor = e.nCaret + 1;
    }
    ReplaceSelection(hwnd, e, std::string());
}

void DeleteBackward(HWND hwnd, Edit& e) {
    if (!e.HasSelection()) {
        if (e.nCaret == 0) {
            return;
        }
        e.nAnchor = e.nCaret - 1;
    }
    ReplaceSelection(hwnd, e, std::string());
}

void OnKeyDown(HWND hwnd, Edit& e, WPARAM vk) {
    bool bShift = ShiftDown();
    bool bCtrl = CtrlDown();
    switch (vk) {
        case VK_LEFT:
        case VK_RIGHT:
            OnArrow(hwnd, e, vk == VK_LEFT, bShift);
            break;
        case VK_HOME:
            MoveCaret(hwnd, e, 0, bShift);
            break;
        case VK_END:
            MoveCaret(hwnd, e, e.text.size(), bShift);
            break;
        case VK_BACK:
            DeleteBackward(hwnd, e);
            break;
        case VK_DELETE:
            if (bShift) {
                Cut(hwnd, e);
            } else {
                DeleteForward(hwnd, e);
            }
            break;
        case VK_INSERT:
            if (bCtrl) {
                Copy(hwnd, e);
            } else if (bShift) {
                Paste(hwnd, e);
            }
            break;
        case 'X':
        case 'C':
        case 'V':
            if (bCtrl && !AltDown()) {
                if (vk == 'X') {
                    Cut(hwnd, e);
                } else if (vk == 'C') {
                    Copy(hwnd, e);
                } else {
                    Paste(hwnd, e);
                }
            }
            break;
        default:
            break;
    }
}

// Bytes that Windows-1252 leaves undefined are refused with the control characters.
bool Printable(unsigned char ch) {
    switch (ch) {
        case 0x7F:
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            return false;
        default:
            return ch >= 0x20;
    }
}

// Backspace and the editing keys arrive as WM_KEYDOWN; the control characters that some
// keys also produce as WM_CHAR are ignored.
void OnChar(HWND hwnd, Edit& e, unsigned char ch) {
    if (!Printable(ch)) {
        return;
    }
    if (!e.HasSelection() && e.text.size() >= e.nLimit) {
        RefuseInput(hwnd);
        return;
    }
    ReplaceSelection(hwnd, e, std::string(1, static_cast<char>(ch)));
}

// The character boundary nearest to x (client coordinates).
std::size_t IndexAt(HWND hwnd, const Edit& e, int x) {
    int nTarget = x - TextArea(hwnd).left + e.nScroll;
    int nPrev = 0;
    for (std::size_t i = 1; i <= e.text.size(); ++i) {
        int w = TextWidth(hwnd, e.text, i);
        if (w >= nTarget) {
            return (w - nTarget < nTarget - nPrev) ? i : i - 1;
        }
        nPrev = w;
    }
    return e.text.size();
}

void OnButtonDown(HWND hwnd, Edit& e, POINT pt, bool bDouble) {
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
    }
    if (bDouble) {
        e.nAnchor = 0;
        MoveCaret(hwnd, e, e.text.size(), true);
        return;
    }
    MoveCaret(hwnd, e, IndexAt(hwnd, e, pt.x), ShiftDown());
    e.bSelecting = true;
    SetCapture(hwnd);
}

void OnMouseMove(HWND hwnd, Edit& e, POINT pt) {
    if (e.bSelecting) {
        MoveCaret(hwnd, e, IndexAt(hwnd, e, pt.x), true);
    }
}

void OnButtonUp(HWND hwnd, Edit& e) {
    if (e.bSelecting) {
        e.bSelecting = false;
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
    }
}

void OnDraw(HWND hwnd, const Edit& e, const DrawContext& dc) {
    bool bEnabled = IsWindowEnabled(hwnd) != FALSE;
    RECT client = ClientRectOf(hwnd);
    RECT area = TextArea(hwnd);
    dc.Fill(client, kColorWindow);
    DrawContext inner = ClippedTo(dc, area);
    int x0 = area.left - e.nScroll;
    int nFull = TextWidth(hwnd, e.text, e.text.size());
    RECT textRc{x0, area.top, std::max(static_cast<int>(area.right), x0 + nFull + 1), area.bottom};
    inner.Text(textRc, e.text.data(), static_cast<int>(e.text.size()),
               bEnabled ? kColorText : kColorGrayText, kTextLeft | kTextVCenter);
    if (e.bFocus && e.HasSelection()) {
        int xa = x0 + TextWidth(hwnd, e.text, e.SelStart());
        int xb = x0 + TextWidth(hwnd, e.text, e.SelEnd());
        RECT selRc{xa, area.top, xb, area.bottom};
        inner.Fill(selRc, kColorSelection);
        inner.Text(RECT{xa, area.top, xb + 1, area.bottom}, e.text.data() + e.SelStart(),
                   static_cast<int>(e.SelEnd() - e.SelStart()), kColorSelectionText,
                   kTextLeft | kTextVCenter);
    }
    if (e.bFocus && bEnabled) {
        int xc = x0 + TextWidth(hwnd, e.text, e.nCaret);
        inner.Line(xc, area.top + 1, xc, area.bottom - 2, kColorText);
    }
    dc.Bevel(client, kBevelSunken);
}

// ---------------------------------------------------------------------------------------------
// The EM_ messages and the text
// ---------------------------------------------------------------------------------------------
// EM_SETSEL takes the ends in wParam and lParam; the older form packs both into lParam's two
// words, which shows as a start of 0 with an end past any text's length. A packed start of
// -1 reads as the newer form's "0 to the end", the safer meaning of such a value.
void DecodeSetSel(WPARAM wParam, LPARAM lParam, long& nStart, long& nEnd) {
    if (wParam == 0 && lParam > 0xFFFF && LOWORD(static_cast<std::uintptr_t>(lParam)) != 0xFFFF) {
        auto packed = static_cast<std::uintptr_t>(lParam);
        nStart = static_cast<std::int16_t>(LOWORD(packed));
        nEnd = static_cast<std::int16_t>(HIWORD(packed));
        return;
    }
    nStart = static_cast<long>(static_cast<LRESULT>(wParam));
    nEnd = static_cast<long>(lParam);
}

LRESULT SetSel(HWND hwnd, Edit& e, WPARAM wParam, LPARAM lParam) {
    long nStart = 0;
    long nEnd = 0;
    DecodeSetSel(wParam, lParam, nStart, nEnd);
    auto nLen = static_cast<long>(e.text.size());
    if (nStart < 0) {  // -1 removes the selection and leaves the caret
        e.nAnchor = e.nCaret;
        Redraw(hwnd, e);
        return TRUE;
    }
    if (nEnd < 0 || nEnd > nLen) {
        nEnd = nLen;
    }
    e.nAnchor = static_cast<std::size_t>(std::min(nStart, nLen));
    e.nCaret = static_cast<std::size_t>(nEnd);
    Redraw(hwnd, e);
    return TRUE;
}

LRESULT GetSel(const Edit& e, WPARAM wParam, LPARAM lParam) {
    auto nStart = static_cast<DWORD>(e.SelStart());
    auto nEnd = static_cast<DWORD>(e.SelEnd());
    if (wParam) {
        *reinterpret_cast<DWORD*>(wParam) = nStart;
    }
    if (lParam) {
        *reinterpret_cast<DWORD*>(lParam) = nEnd;
    }
    return MAKELONG(static_cast<WORD>(nStart), static_cast<WORD>(nEnd));
}

LRESULT SetText(HWND hwnd, Edit& e, LPARAM lParam) {
    e.text = FromLParam(lParam);
    e.nCaret = e.nAnchor = 0;
    e.nScroll = 0;
    TextChanged(hwnd, e);
    return TRUE;
}

LRESULT OnCreate(HWND hwnd) {
    auto* e = new Edit;
    e->text = RecordText(hwnd);
    SetControlData(hwnd, e);
    return 0;
}

void OnFocus(HWND hwnd, Edit& e, bool bFocus) {
    e.bFocus = bFocus;
    if (!bFocus) {
        OnButtonUp(hwnd, e);
    }
    Redraw(hwnd, e);
    NotifyParent(hwnd, bFocus ? EN_SETFOCUS : EN_KILLFOCUS);
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        return OnCreate(hwnd);
    }
    Edit* e = StateOf(hwnd);
    if (!e) {
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
        case WM_DESTROY:
            delete e;
            SetControlData(hwnd, nullptr);
            return 0;
        case LXM_DRAW:
            OnDraw(hwnd, *e, *reinterpret_cast<const DrawContext*>(lParam));
            return 0;
        case WM_GETDLGCODE:
            return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, *e, wParam);
            return 0;
        case WM_CHAR:
            OnChar(hwnd, *e, static_cast<unsigned char>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnButtonDown(hwnd, *e, PointFromLParam(lParam), msg == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(hwnd, *e, PointFromLParam(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp(hwnd, *e);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            OnFocus(hwnd, *e, msg == WM_SETFOCUS);
            return 0;
        case WM_SETTEXT:
            return SetText(hwnd, *e, lParam);
        case WM_GETTEXT:
            return CopyOut(e->text, reinterpret_cast<char*>(lParam), wParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(e->text.size());
        case WM_SETFONT:
        case WM_SIZE: {
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            Redraw(hwnd, *e);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case EM_SETSEL:
            return SetSel(hwnd, *e, wParam, lParam);
        case EM_GETSEL:
            return GetSel(*e, wParam, lParam);
        case EM_REPLACESEL:
            ReplaceSelection(hwnd, *e, FromLParam(lParam));
            return 0;
        case EM_LINELENGTH:
            // -1 asks for the characters of the line outside the selection.
            if (static_cast<LRESULT>(wParam) == -1) {
                return static_cast<LRESULT>(e->text.size() - (e->SelEnd() - e->SelStart()));
            }
            return static_cast<LRESULT>(e->text.size());
        case EM_LIMITTEXT:
            e->nLimit = wParam == 0 ? kMaxLimit : std::min<std::size_t>(wParam, kMaxLimit);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace lx::ctl
