// MessageBox: a modal top-level box with its text, an optional icon and its buttons, run by
// the dialog manager's modal loop.
#include <algorithm>

#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx::core {
namespace {

// Unscaled lengths, passed through Px at each use.
constexpr int kMargin = 12;
constexpr int kButtonWidth = 60;
constexpr int kButtonGap = 8;

struct Button {
    int id;
    const char* text;
};

// The record is an index and not a pointer, because the shown vector may move its elements when
// another box is added. The window stays null until the dialog has been created.
struct OpenBox {
    HWND window = nullptr;
    std::size_t record = 0;  // index into the shown boxes
    std::vector<std::string> lines;
    std::vector<Button> buttons;
    bool icon = false;
};

struct BoxState {
    std::vector<MessageBoxInfo> shown;
    std::vector<OpenBox> open;  // innermost last
};

BoxState& B() {
    // Never destroyed: windows left at exit are destroyed after static objects go.
    static BoxState& state = *new BoxState;
    return state;
}

// The pointer leads into the open vector, so it must not be kept across the opening or closing of
// a box.
OpenBox* BoxOf(HWND hwnd) {
    for (OpenBox& b : B().open) {
        if (b.window == hwnd) {
            return &b;
        }
    }
    return nullptr;
}

// Starts with one line, so empty text still gives one empty line. "a\r\nb" gives "a" and "b", and
// a newline at the end adds an empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The low four bits of type pick the set, and kinds not listed get a lone OK. The list is never
// empty and its order matters: the first button becomes the default, and its id is the answer when
// the modal loop returns -1.
std::vector<Button> ButtonsFor(UINT type) {
    switch (type & 0x000F) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Utzi"}};
        case MB_YESNO:
            return {{IDYES, "Bai"}, {IDNO, "Ez"}};
        default:
            return {{IDOK, "OK"}};
    }
}

int TextWidth(const std::string& s) {
    return static_cast<int>(
        CurrentBackend().MeasureText(FontId::System, s.c_str(), static_cast<int>(s.size())).cx);
}

// Measures the text, then sizes and places the box and creates its buttons. It needs the lines,
// buttons and icon flag filled in beforehand.
void Build(HWND hwnd, OpenBox& box) {
    FontMetrics fm = CurrentBackend().GetFontMetrics(FontId::System);
    int textW = 0;
    for (const std::string& l : box.lines) {
        textW = std::max(textW, TextWidth(l));
    }
    int textH = static_cast<int>(box.lines.size()) * fm.height;
    int iconW = box.icon ? IconSize() + Px(kMargin) : 0;
    int n = static_cast<int>(box.buttons.size());
    int buttonsW = n * Px(kButtonWidth) + (n - 1) * Px(kButtonGap);
    int buttonH = fm.height + Px(10);
    // The box is as wide as the wider of its text and its button row. If Px changed nothing, two
    // buttons would take 2 * 60 + 8 = 128, and with the margins the box would be at least 152
    // wide.
    int width = std::max(2 * Px(kMargin) + iconW + textW, 2 * Px(kMargin) + buttonsW);
    int bodyH = std::max(textH, box.icon ? IconSize() : 0);
    // The three margins lie above the body, between body and buttons, and below the buttons.
    int height = 3 * Px(kMargin) + bodyH + buttonH;

    // Centred over the owner, or over the active window, else near the screen's top left.
    RECT over{0, 0, 2 * 160 + width, 2 * 120 + height};
    HWND ref = GetWindowOwner(hwnd) ? GetWindowOwner(hwnd) : GetActiveWindow();
    // The active window may be the box itself, which must not be centred over its own old place.
    if (ref && ref != hwnd && IsWindowVisible(ref)) {
        GetWindowRect(ref, &over);
    }
    // With no window to centre over, the box's own size cancels out: (320 + width - width) / 2
    // puts x at 160, and y comes to 120 in the same way.
    int x = over.left + ((over.right - over.left) - width) / 2;
    int y = over.top + ((over.bottom - over.top) - height) / 2;
    MoveWindow(hwnd, x, y, width, height, FALSE);

    // Centres the row of buttons: in a box 152 wide with a row of 128, the first button is at 12
    // and the second at 12 + 60 + 8 = 80.
    int bx = (width - buttonsW) / 2;
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        DWORD style =
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        // Only the first button starts a group, so the buttons after it belong to the same one.
        if (i == 0) {
            style |= WS_GROUP;
        }
        HWND b =
            CreateWindow("BUTTON", box.buttons[i].text, style, bx, height - Px(kMargin) - buttonH,
                         Px(kButtonWidth), buttonH, hwnd,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(box.buttons[i].id)),
                         nullptr, nullptr);
        SendMessage(b, WM_SETFONT, static_cast<WPARAM>(FontId::System), 0);
        bx += Px(kButtonWidth) + Px(kButtonGap);
    }
    SendMessage(hwnd, DM_SETDEFID, static_cast<WPARAM>(box.buttons.front().id), 0);
}

// Repeats the margins, font and icon offset that Build measured with; change one and the other
// must follow, or the text no longer fits the box.
void Draw(HWND hwnd, const OpenBox& box, const DrawContext& dc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    dc.Fill(rc, kColorFace);
    FontMetrics fm = CurrentBackend().GetFontMetrics(FontId::System);
    int x = Px(kMargin);
    if (box.icon) {
        dc.Icon(Px(kMargin), Px(kMargin), "#32515");
        x += IconSize() + Px(kMargin);
    }
    int y = Px(kMargin);
    for (const std::string& l : box.lines) {
        RECT tr{x, y, rc.right - Px(kMargin), y + fm.height};
        dc.Text(tr, l.c_str(), static_cast<int>(l.size()), kColorText, kTextLeft | kTextNoClip);
        y += fm.height;
    }
}

bool HasButton(const OpenBox& box, int id) {
    return std::any_of(box.buttons.begin(), box.buttons.end(),
                       [id](const Button& b) { return b.id == id; });
}

// Finds its box by window handle and answers FALSE, not handled, while no open box carries that
// handle.
BOOL MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    OpenBox* box = BoxOf(hwnd);
    if (!box) {
        return FALSE;
    }
    switch (msg) {
        case WM_INITDIALOG:
            Build(hwnd, *box);
            return FALSE;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            // Escape or the close button answers a box without Cancel with its only choice.
            if (id == IDCANCEL && !HasButton(*box, IDCANCEL)) {
                // A lone OK is thus answered with IDOK. With Yes and No there is no neutral
                // answer, so the request is swallowed and the box stays open until one of them is
                // chosen.
                if (box->buttons.size() == 1) {
                    EndDialog(hwnd, box->buttons.front().id);
                }
                return TRUE;
            }
            if (HasButton(*box, id)) {
                EndDialog(hwnd, id);
            }
            return TRUE;
        }
        case WM_SYSCOMMAND:
            // The low four bits of a WM_SYSCOMMAND's wParam are used by the system itself and must
            // be masked off before comparing.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                // Closing takes the same path as Escape, so the rule for boxes without Cancel
                // holds for both.
                SendMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }
            // Minimizing is swallowed; other system commands are left to the default handling.
            return (wParam & 0xFFF0) == SC_MINIMIZE ? TRUE : FALSE;
        case LXM_DRAW:
            if (const auto* dc = reinterpret_cast<const DrawContext*>(lParam)) {
                Draw(hwnd, *box, *dc);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// Holds the boxes in the order of the calls, closed ones included, until ResetMessageBoxes.
const std::vector<MessageBoxInfo>& ShownMessageBoxes() {
    return B().shown;
}

// Describes the innermost open box, or gives null. The pointer leads into the shown vector, so it
// may go stale when the next box is shown.
const MessageBoxInfo* OpenMessageBoxInfo() {
    BoxState& s = B();
    if (s.open.empty()) {
        return nullptr;
    }
    return &s.shown[s.open.back().record];
}

void ResetMessageBoxes() {
    B() = BoxState{};
}

}  // namespace lx::core

// Records the box, creates it, lets Build lay it out and then blocks in the modal loop until it is
// answered. Returns the id of the chosen button, or 0 if the dialog could not be created; the
// record in the shown list remains even then.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    using namespace lx::core;
    BoxState& s = B();
    HWND top = TopLevelOf(owner);
    s.shown.push_back(MessageBoxInfo{nullptr, top, text ? text : "", caption ? caption : "", type});
    OpenBox box;
    box.record = s.shown.size() - 1;
    box.lines = SplitLines(text ? text : "");
    box.buttons = ButtonsFor(type);
    box.icon = (type & 0x00F0) != 0;
    s.open.push_back(box);

    bool systemModal = (type & (MB_SYSTEMMODAL | MB_TASKMODAL)) != 0;
    // Gathered before the box exists, so the box cannot be in the list and be disabled along with
    // the others.
    std::vector<HWND> disable = WindowsToDisable(top, systemModal);
    // The box is created hidden; its procedure finds its record through the window handle,
    // which is known only once the window exists, so WM_INITDIALOG is sent again after.
    lx::res::Dialog tmpl{"",
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                         0,
                         0,
                         0,
                         0,
                         caption ? caption : "",
                         0,
                         "",
                         nullptr,
                         0};
    HWND hwnd = CreateDialogFromTemplate(tmpl, top, nullptr, 0, true);
    if (!hwnd) {
        s.open.pop_back();
        return 0;
    }
    s.open.back().window = hwnd;
    s.shown[s.open.back().record].window = hwnd;
    // The procedure goes in after the handle has been stored, as BoxOf could not find the box
    // before that.
    if (Window* w = Find(hwnd)) {
        w->dialog.proc = MessageBoxProc;
    }
    SendMessage(hwnd, WM_INITDIALOG, 0, 0);
    if (systemModal) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    int result = RunModalDialog(hwnd, disable);
    // Fetched afresh, as boxes may have come and gone during the modal loop. The entry is removed
    // by its handle and not by its position.
    auto& open = B().open;
    open.erase(std::remove_if(open.begin(), open.end(),
                              [hwnd](const OpenBox& b) { return b.window == hwnd; }),
               open.end());
    // No more input (a headless run without a script): the box takes its first answer.
    return result == -1 ? ButtonsFor(type).front().id : result;
}

void MessageBeep(UINT) {
    lx::CurrentBackend().Beep();
}
