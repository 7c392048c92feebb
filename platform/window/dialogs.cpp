// The dialog manager: dialogs from templates in dialog units, the modal loop, the dialog
// keyboard (tab stops, groups, default button, Escape, access keys) and the dialog helpers.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/exchange/cp1252.h"
#include "platform/resource/instance.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx::core {
namespace {

// DM_GETDEFID's high word when the dialog has a default id.
constexpr WORD kHasDefId = 0x534B;

// Gives null for a window that exists but is not marked as a dialog. CreateDialogFromTemplate sets
// the mark after CreateWindow has returned, so during that call the window does not count as a
// dialog yet.
Window* DialogRecord(HWND hDlg) {
    Window* w = Find(hDlg);
    return w && w->isDialog ? w : nullptr;
}

// A control the keyboard can reach: shown and enabled itself (the dialog may still be hidden
// while it is being set up).
bool Usable(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

bool IsClass(HWND hwnd, ClassKind kind) {
    Window* w = Find(hwnd);
    return w && w->classKind == kind;
}

// The button type is a number held in the BS_TYPEMASK bits, not a set of flags, so it is masked
// out and compared as a whole.
bool IsPushButton(HWND hwnd) {
    if (!IsClass(hwnd, ClassKind::Button)) {
        return false;
    }
    DWORD type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The direct child of hDlg that holds hwnd.
HWND ChildOfDialog(HWND hDlg, HWND hwnd) {
    // Climbs the parent links until a window's parent is hDlg. The focus may be in a window inside
    // a compound control, and then the control itself is the answer. For the dialog itself, or a
    // window outside it, the climb runs out and the result is null.
    for (Window* w = Find(hwnd); w && !IsTopLevel(*w); w = Find(w->parent)) {
        if (w->parent == hDlg) {
            return w->hwnd;
        }
    }
    return nullptr;
}

// Asks by message, so that the dialog's own procedure can answer too. The high word tells a real
// id from a plain 0; without the mark IDOK is used. The low word is read as signed, so 0xFFFF
// comes back as -1.
int DefaultId(HWND hDlg) {
    LRESULT r = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<std::uintptr_t>(r)) == kHasDefId) {
        return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(r)));
    }
    return IDOK;
}

// The push button that Enter presses shows itself as the default one: the focused push
// button while it has the focus, else the dialog's default button.
void UpdateDefaultLook(HWND hDlg, HWND focus) {
    Window* d = DialogRecord(hDlg);
    if (!d) {
        return;
    }
    HWND want = nullptr;
    HWND focusChild = ChildOfDialog(hDlg, focus);
    if (focusChild && IsPushButton(focusChild)) {
        want = focusChild;
    } else {
        // If the dialog has no control with that id, want is null, and a button that still looks
        // like the default is set back to a plain one.
        want = GetDlgItem(hDlg, d->dialog.defId);
    }
    // Mostly every button looks right already (each focus change asks): then nothing is sent.
    const auto wrong = [want](HWND c) {
        const Window* w = Find(c);
        if (!w || w->classKind != ClassKind::Button) {
            return false;
        }
        const DWORD type = w->style & BS_TYPEMASK;
        // A push button is wrong when it looks like the default and is not the wanted one, or is
        // the wanted one and does not look it. Check boxes and other button types are left alone.
        return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) &&
               (type == BS_DEFPUSHBUTTON) != (c == want);
    };
    if (std::none_of(d->children.begin(), d->children.end(), wrong)) {
        return;
    }
    // A button's answer may change the dialog's children: the list as it was is gone through.
    for (HWND c : std::vector<HWND>(d->children)) {
        // Asked again for each button, because an earlier BM_SETSTYLE may have changed or
        // destroyed this one.
        if (wrong(c)) {
            SendMessage(c, BM_SETSTYLE, c == want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        }
    }
}

// Puts the focus back on the control that had it last. That control may have been destroyed,
// hidden or disabled since, so it is checked first, and the first tab stop takes its place. With
// no tab stop either, the dialog itself takes the focus, unless it is already somewhere inside.
void RestoreFocus(HWND hDlg) {
    Window* d = DialogRecord(hDlg);
    if (!d || d->minimized) {
        return;
    }
    HWND target = d->dialog.lastFocus;
    if (!target || !IsDescendant(hDlg, target) || target == hDlg || !Usable(target)) {
        target = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    }
    if (target) {
        SetFocus(target);
    } else if (!IsDescendant(hDlg, GetFocus())) {
        SetFocus(hDlg);
    }
}

// A keyboard move into a control: an edit field's text is selected whole.
void KeyboardFocus(HWND hDlg, HWND hCtl) {
    if (!hCtl) {
        return;
    }
    SetFocus(hCtl);
    LRESULT code = SendMessage(hCtl, WM_GETDLGCODE, 0, 0);
    // The control's own answer decides here, not its class, so a custom control that reports
    // DLGC_HASSETSEL gets the selection as well.
    if (code & DLGC_HASSETSEL) {
        SendMessage(hCtl, EM_SETSEL, 0, 32767);
    }
    UpdateDefaultLook(hDlg, hCtl);
}

// Packs WM_COMMAND with the id in wParam, the control's handle in the low word of lParam and the
// notification code in the high word. The id is cut to a word first, so -1 arrives as 0xFFFF and
// not as a wide negative number.
void Command(HWND hDlg, int id, HWND hCtl, WORD code) {
    SendMessage(hDlg, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)),
                MAKELPARAM(HandleToWord(hCtl), code));
}

// Enter in the dialog. A focused push button, default or not, presses itself, which agrees with
// the look that UpdateDefaultLook gives it. From another control the dialog's default id is used,
// and its WM_COMMAND is sent even if no control has that id.
void PressDefault(HWND hDlg, HWND focus, LRESULT focusCode) {
    HWND button = nullptr;
    int id = 0;
    if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        button = focus;
        id = GetDlgCtrlID(focus);
    } else {
        id = DefaultId(hDlg);
        button = GetDlgItem(hDlg, id);
    }
    // A disabled default button cannot be pressed, not even by Enter.
    if (button && !IsWindowEnabled(button)) {
        CurrentBackend().Beep();
        return;
    }
    Command(hDlg, id, button, BN_CLICKED);
}

// Escape works in a dialog without a Cancel button: IDCANCEL is then sent with a null control. A
// Cancel button that is disabled blocks it with a beep.
void PressCancel(HWND hDlg) {
    HWND button = GetDlgItem(hDlg, IDCANCEL);
    if (button && !IsWindowEnabled(button)) {
        CurrentBackend().Beep();
        return;
    }
    Command(hDlg, IDCANCEL, button, BN_CLICKED);
}

// Controls whose text is the user's, not a label with an access key.
bool TakesText(HWND hwnd) {
    LRESULT code = SendMessage(hwnd, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS)) != 0 ||
           IsClass(hwnd, ClassKind::Edit) || IsClass(hwnd, ClassKind::ListBox) ||
           IsClass(hwnd, ClassKind::ComboBox);
}

// Looks for the control whose text carries the letter and returns whether the letter was used. The
// letter has to be upper case, as both callers pass it; 0 finds nothing. The search begins after
// the focused control and wraps round, so the same letter can move on to the next control that
// shares it. With five children and the focus on index 3 the order is 4, 0, 1, 2, 3.
bool DoAccessKey(HWND hDlg, unsigned char letter) {
    Window* d = DialogRecord(hDlg);
    if (!d || letter == 0) {
        return false;
    }
    // A copy, because the messages sent during the search may change the dialog's children.
    std::vector<HWND> kids = d->children;
    if (kids.empty()) {
        return false;
    }
    std::size_t start = 0;
    if (HWND cur = ChildOfDialog(hDlg, GetFocus())) {
        for (std::size_t i = 0; i < kids.size(); ++i) {
            if (kids[i] == cur) {
                start = i + 1;
            }
        }
    }
    for (std::size_t n = 0; n < kids.size(); ++n) {
        HWND c = kids[(start + n) % kids.size()];
        if (!IsWindowVisible(c) || TakesText(c)) {
            continue;
        }
        char buf[256];
        GetWindowText(c, buf, sizeof buf);
        if (AccessLetter(buf) != letter) {
            continue;
        }
        if (IsClass(c, ClassKind::Static)) {
            // A label's letter leads to the control after it.
            KeyboardFocus(hDlg, GetNextDlgTabItem(hDlg, c, FALSE));
            // The letter counts as used even when there is no tab stop to go to; KeyboardFocus
            // ignores a null target.
            return true;
        }
        if (!IsWindowEnabled(c)) {
            // The search goes on, so that an enabled control with the same letter can still take
            // it.
            continue;
        }
        if (IsPushButton(c)) {
            // A push button is pressed where it stands, without getting the focus. Other buttons,
            // such as check boxes, take the focus and a BM_CLICK, so that they change their own
            // state.
            Command(hDlg, GetDlgCtrlID(c), c, BN_CLICKED);
        } else if (IsClass(c, ClassKind::Button)) {
            SetFocus(c);
            SendMessage(c, BM_CLICK, 0, 0);
        } else {
            KeyboardFocus(hDlg, c);
        }
        return true;
    }
    return false;
}

// Handles a key as dialog navigation and returns true if it was used up. The control is asked
// first which keys it wants for itself; on false, IsDialogMessage translates and dispatches the
// key as usual.
bool DialogKeyDown(HWND hDlg, const MSG& msg) {
    HWND target = msg.hwnd;
    LRESULT code = SendMessage(target, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    if (code & DLGC_WANTALLKEYS) {
        return false;
    }
    switch (msg.wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) {
                return false;
            }
            // GetKeyState is negative while the key is held down, so Shift+Tab goes backwards. If
            // the focus is not on a child, the starting control is null and the move goes to the
            // first or last tab stop.
            KeyboardFocus(hDlg, GetNextDlgTabItem(hDlg, ChildOfDialog(hDlg, GetFocus()),
                                                  GetKeyState(VK_SHIFT) < 0 ? TRUE : FALSE));
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) {
                return false;
            }
            HWND cur = ChildOfDialog(hDlg, GetFocus());
            if (!cur) {
                return false;
            }
            bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
            // The arrows stay inside the current WS_GROUP group, while Tab moves between tab stops
            // of the whole dialog.
            KeyboardFocus(hDlg, GetNextDlgGroupItem(hDlg, cur, back ? TRUE : FALSE));
            return true;
        }
        case VK_RETURN:
            PressDefault(hDlg, target, code);
            return true;
        case VK_ESCAPE:
            PressCancel(hDlg);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool IsDialogWindow(HWND hwnd) {
    return DialogRecord(hwnd) != nullptr;
}

// Remembers the focused control for RestoreFocus. When the focus goes to the dialog itself nothing
// is stored, so the last control stays remembered.
void DialogFocusChanged(HWND newFocus) {
    HWND top = TopLevelOf(newFocus);
    Window* d = DialogRecord(top);
    if (!d || newFocus == top) {
        return;
    }
    d->dialog.lastFocus = newFocus;
    UpdateDefaultLook(top, newFocus);
}

// The dialog procedure sees a message first. A nonzero answer becomes the result of the message; 0
// hands it on to DefDlgProc. Until the record is marked as a dialog and has its procedure,
// messages go straight to DefDlgProc.
LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (w && w->isDialog && w->dialog.proc) {
        BOOL handled = w->dialog.proc(hwnd, msg, wParam, lParam);
        // The procedure may have destroyed the window, so the handle is looked up again before the
        // message is passed on.
        if (handled || !Find(hwnd)) {
            return handled;
        }
    }
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

// Builds the dialog in a fixed order: the window, its dialog record, the controls, the default id,
// WM_INITDIALOG, and last the showing. The procedure can therefore count on finding its controls
// when WM_INITDIALOG comes. The result is null if a window cannot be made or if the dialog is
// destroyed on the way.
HWND CreateDialogFromTemplate(const res::Dialog& tmpl, HWND owner, DLGPROC proc, LPARAM initParam,
                              bool modal) {
    FontId font = tmpl.pointSize > 0 ? FontId::Dialog : FontId::System;
    FontMetrics fm = CurrentBackend().GetFontMetrics(font);
    // Four horizontal units make one average character width and eight vertical units one
    // character height. The product is taken before the division to lose less: at an average width
    // of 7, 50 units give 350 / 4 = 87, where 50 / 4 * 7 would give 84.
    auto px = [&](int du) { return du * fm.averageWidth / 4; };
    auto py = [&](int du) { return du * fm.height / 8; };
    POINT base{0, 0};
    // The template's position counts from the owner's client area, or from 0,0 without a live
    // owner.
    if (owner && Find(owner)) {
        base = ClientOrigin(owner);
    }
    // WS_VISIBLE is taken out so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run. WS_POPUP in place of WS_CHILD makes it a window of its own.
    DWORD style = (tmpl.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    HWND hDlg = CreateWindow(kDialogClass, tmpl.caption ? tmpl.caption : "", style,
                             base.x + px(tmpl.x), base.y + py(tmpl.y), px(tmpl.cx), py(tmpl.cy),
                             owner, nullptr, nullptr, nullptr);
    Window* d = Find(hDlg);
    if (!d) {
        return nullptr;
    }
    // From here on DialogWindowProc hands messages to proc, so the procedure can be called while
    // the controls are still being made, before WM_INITDIALOG.
    d->isDialog = true;
    d->modal = modal;
    d->font = font;
    d->dialog.proc = proc;
    d->dialog.modal = modal;
    d->dialog.initParam = initParam;

    for (std::size_t i = 0; i < tmpl.itemCount; ++i) {
        const res::DialogItem& it = tmpl.items[i];
        DWORD cs = (it.style & ~static_cast<DWORD>(WS_POPUP)) | WS_CHILD;
        // For a child window the menu argument carries the control's id, which is why an integer
        // is cast to HMENU.
        HWND c = CreateWindow(
            it.className, it.text ? it.text : "", cs, px(it.x), py(it.y), px(it.cx), py(it.cy),
            hDlg, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(it.id)), nullptr, nullptr);
        if (!c) {
            // A control that cannot be made fails the whole dialog.
            DestroyWindow(hDlg);
            return nullptr;
        }
        if (Window* cw = Find(c)) {
            // Set here as well as by message: DrawTree takes the font from the record, which must
            // be right even if the control's procedure keeps WM_SETFONT to itself.
            cw->font = font;
        }
        SendMessage(c, WM_SETFONT, static_cast<WPARAM>(font), 0);
    }
    // The default id is the first default push button's, else IDOK.
    for (std::size_t i = 0; i < tmpl.itemCount; ++i) {
        const res::DialogItem& it = tmpl.items[i];
        // A class with another name counts too, if the control's record says that it is a button.
        if (std::strcmp(it.className, "BUTTON") == 0 ||
            IsClass(GetDlgItem(hDlg, it.id), ClassKind::Button)) {
            if ((it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                Find(hDlg)->dialog.defId = it.id;
                break;
            }
        }
    }

    HWND first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    LRESULT setFocus = SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // WM_INITDIALOG runs the program's code, which may destroy the dialog, so the old pointer
    // cannot be used any longer.
    if (!(d = Find(hDlg))) {
        return nullptr;
    }
    // A nonzero answer leaves the choice of focus to the dialog. It is only noted here;
    // RestoreFocus sets it when the dialog is activated. After an answer of 0 the focus the
    // procedure chose stands.
    if (setFocus && first && IsWindow(first)) {
        d->dialog.lastFocus = first;
    }
    // A modal dialog is left hidden here, because RunModalDialog disables the owner before it
    // shows the box.
    if (!modal && (tmpl.style & WS_VISIBLE)) {
        ShowWindow(hDlg, SW_SHOW);
    }
    return Find(hDlg) ? hDlg : nullptr;
}

// Lists the windows a modal box has to disable, leaving out those that are disabled already.
// RunModalDialog enables the same list again afterwards, so an owner that an outer box has
// disabled stays disabled when the inner box closes.
std::vector<HWND> WindowsToDisable(HWND owner, bool systemModal) {
    std::vector<HWND> out;
    if (systemModal) {
        for (HWND h : ZOrder()) {
            if (IsWindowEnabled(h)) {
                out.push_back(h);
            }
        }
    } else if (owner && IsWindowEnabled(owner)) {
        out.push_back(owner);
    }
    return out;
}

// Runs messages until the dialog has ended, and returns the result given to EndDialog. The result
// is -1 if the window disappears or NextModalMessage gives up first.
int RunModalDialog(HWND hDlg, const std::vector<HWND>& disable) {
    for (HWND h : disable) {
        EnableWindow(h, FALSE);
    }
    // The box is what the mouse works on now, whoever held it before.
    ReleaseCapture();
    ShowWindow(hDlg, SW_SHOW);
    int result = -1;
    MSG msg;
    for (;;) {
        // Looked up on each turn, since the message just dispatched may have destroyed the dialog.
        Window* d = Find(hDlg);
        if (!d) {
            break;
        }
        // Tested before the next message is fetched, so a dialog that ended while it was being
        // shown does not wait for more input.
        if (d->dialog.ended) {
            result = d->dialog.result;
            break;
        }
        if (!NextModalMessage(msg)) {
            break;
        }
        // Messages for windows outside the dialog come back as FALSE and are dispatched here in
        // the ordinary way.
        if (!IsDialogMessage(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // The owner comes back before the box goes, so that it is the one activated next.
    for (HWND h : disable) {
        if (IsWindow(h)) {
            EnableWindow(h, TRUE);
        }
    }
    if (IsWindow(hDlg)) {
        DestroyWindow(hDlg);
    }
    return result;
}

// Has to run before the first dialog is made, since CreateDialogFromTemplate creates its window
// from kDialogClass.
void RegisterCoreClasses() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DialogWindowProc;
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = MenuWindowProc;
    wc.lpszClassName = kMenuClass;
    RegisterClass(&wc);
}

}  // namespace lx::core

using lx::core::Find;
using lx::core::Window;

// Makes a modeless dialog and returns at once. The caller's message loop has to pass its messages
// through IsDialogMessage for Tab, Enter and the access keys to work in it.
HWND CreateDialog(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc) {
    const lx::res::Dialog* tmpl = lx::FindDialogTemplate(hInstance, name);
    if (!tmpl) {
        return nullptr;
    }
    return lx::core::CreateDialogFromTemplate(*tmpl, owner, proc, 0, false);
}

int DialogBox(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc) {
    const lx::res::Dialog* tmpl = lx::FindDialogTemplate(hInstance, name);
    if (!tmpl) {
        return -1;
    }
    // The owner may be given as a control; its top-level window is what gets disabled.
    HWND top = lx::core::TopLevelOf(owner);
    HWND hDlg = lx::core::CreateDialogFromTemplate(*tmpl, top, proc, 0, true);
    if (!hDlg) {
        return -1;
    }
    Window* d = Find(hDlg);
    // The procedure may call EndDialog already during WM_INITDIALOG. Then the box is not run at
    // all, and no owner has been disabled yet.
    if (d->dialog.ended) {
        int r = d->dialog.result;
        DestroyWindow(hDlg);
        return r;
    }
    return lx::core::RunModalDialog(
        hDlg, lx::core::WindowsToDisable(top, (tmpl->style & DS_SYSMODAL) != 0));
}

// Marks the dialog as ended and keeps the result, but does not destroy the window, so the calling
// procedure still has a valid handle. RunModalDialog sees the mark on its next turn and destroys a
// modal box. A modeless one is hidden, and its owner has to call DestroyWindow.
BOOL EndDialog(HWND hDlg, int result) {
    Window* d = Find(hDlg);
    if (!d || !d->isDialog) {
        return FALSE;
    }
    d->dialog.ended = true;
    d->dialog.result = result;
    if (!d->dialog.modal) {
        ShowWindow(hDlg, SW_HIDE);
    }
    return TRUE;
}

// TRUE means that the message has been dealt with completely, dispatching included, so the caller
// must not dispatch it again. FALSE means that it is not for this dialog or a window in it.
BOOL IsDialogMessage(HWND hDlg, MSG* msg) {
    if (!msg || !lx::core::IsDialogWindow(hDlg)) {
        return FALSE;
    }
    if (!msg->hwnd || !lx::core::IsDescendant(hDlg, msg->hwnd)) {
        return FALSE;
    }
    switch (msg->message) {
        case WM_KEYDOWN:
            if (lx::core::DialogKeyDown(hDlg, *msg)) {
                return TRUE;
            }
            break;
        case WM_SYSCHAR:
            // The letter is made upper case before the search, so Alt+f and Alt+F find the same
            // control.
            if (!lx::core::DoAccessKey(
                    hDlg, lx::Cp1252ToUpper(static_cast<unsigned char>(msg->wParam)))) {
                lx::CurrentBackend().Beep();
            }
            return TRUE;
        case WM_CHAR: {
            // A letter typed where no text is taken works as the access key of a control.
            LRESULT code =
                SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
            // Space and control characters are left to the control, so that a space can still
            // press a focused button.
            if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && !lx::core::TakesText(msg->hwnd) &&
                msg->wParam > ' ' &&
                lx::core::DoAccessKey(hDlg,
                                      lx::Cp1252ToUpper(static_cast<unsigned char>(msg->wParam)))) {
                return TRUE;
            }
            break;
        }
        default:
            break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* d = Find(hDlg);
    if (!d) {
        return 0;
    }
    switch (msg) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) != 0) {
                lx::core::RestoreFocus(hDlg);
            }
            return 0;
        case WM_SETFOCUS:
            lx::core::RestoreFocus(hDlg);
            return 0;
        // Posted and not sent, so the Cancel command runs after WM_CLOSE has returned. Nothing is
        // destroyed here; closing is up to what the dialog procedure does with IDCANCEL.
        case WM_CLOSE:
            // Closing a dialog is its Cancel.
            PostMessage(hDlg, WM_COMMAND, IDCANCEL,
                        MAKELPARAM(HandleToWord(GetDlgItem(hDlg, IDCANCEL)), BN_CLICKED));
            return 0;
        case DM_GETDEFID:
            if (!d->isDialog) {
                return 0;
            }
            // The mark in the high word lets DefaultId tell a default id of 0 from a message that
            // nobody answered.
            return MAKELONG(static_cast<WORD>(d->dialog.defId), lx::core::kHasDefId);
        case DM_SETDEFID:
            if (!d->isDialog) {
                return FALSE;
            }
            d->dialog.defId = static_cast<int>(wParam);
            lx::core::UpdateDefaultLook(hDlg, GetFocus());
            return TRUE;
        case WM_NEXTDLGCTL: {
            HWND target = nullptr;
            // The low word of lParam chooses the meaning of wParam: nonzero makes it the handle of
            // the control to go to, 0 makes it a direction, where nonzero means the previous tab
            // stop.
            if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0) {
                target = reinterpret_cast<HWND>(wParam);
            } else {
                target = GetNextDlgTabItem(hDlg, lx::core::ChildOfDialog(hDlg, GetFocus()),
                                           wParam ? TRUE : FALSE);
            }
            lx::core::KeyboardFocus(hDlg, target);
            return 0;
        }
        default:
            return DefWindowProc(hDlg, msg, wParam, lParam);
    }
}

// Finds a direct child by id, first in a small memo of earlier hits and then in the child list,
// where the first match wins if an id occurs twice. A memo entry is returned without another look
// at the window, so whatever destroys a child or changes its id must clear its entry.
HWND GetDlgItem(HWND hDlg, int id) {
    Window* d = Find(hDlg);
    if (!d) {
        return nullptr;
    }
    for (const Window::ItemMemo& memo : d->itemMemo) {
        if (memo.hwnd != nullptr && memo.id == id) {
            return memo.hwnd;
        }
    }
    for (HWND c : d->children) {
        Window* w = Find(c);
        if (w && w->id == id) {
            // The memo is used as a ring: nextMemo counts on and the remainder picks the slot, so
            // a new hit replaces the oldest one. With four slots the fifth hit would go into slot
            // 0.
            d->itemMemo[d->nextMemo++ % std::size(d->itemMemo)] = Window::ItemMemo{id, c};
            return c;
        }
    }
    return nullptr;
}

BOOL SetDlgItemText(HWND hDlg, int id, LPCSTR text) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int room) {
    // Emptied before the lookup, so the caller finds an empty string and not old contents when the
    // control does not exist.
    if (buffer && room > 0) {
        buffer[0] = '\0';
    }
    HWND c = GetDlgItem(hDlg, id);
    return c ? static_cast<UINT>(GetWindowText(c, buffer, room)) : 0;
}

// A missing control gives 0, which looks the same as a control that answers 0.
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c) {
        return FALSE;
    }
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

namespace {

// Where a control stands among the dialog's children; all.size() when it is not one of them.
std::size_t ChildIndex(const std::vector<HWND>& all, HWND hCtl) {
    auto it = std::find(all.begin(), all.end(), hCtl);
    return static_cast<std::size_t>(it - all.begin());
}

}  // namespace

// Walks the children in their list order from hCtl, wrapping at the ends. hCtl need not be a tab
// stop itself, which is how a label leads to the field after it. If it is null or not a child, the
// first stop is returned, or the last one when going back.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL previous) {
    Window* d = Find(hDlg);
    if (!d) {
        return nullptr;
    }
    std::vector<HWND> stops;
    for (HWND c : d->children) {
        if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && lx::core::Usable(c)) {
            stops.push_back(c);
        }
    }
    if (stops.empty()) {
        return nullptr;
    }
    const std::vector<HWND>& all = d->children;
    const std::size_t at = ChildIndex(all, hCtl);
    if (at == all.size()) {
        return previous ? stops.back() : stops.front();
    }
    std::size_t n = all.size();
    for (std::size_t step = 1; step <= n; ++step) {
        // Adding n before the subtraction keeps the unsigned index from dropping below zero: going
        // back from index 0 of 5 gives (0 + 5 - 1) % 5 = 4. The steps run up to n, so a lone tab
        // stop finds itself again.
        HWND c = all[previous ? (at + n - step) % n : (at + step) % n];
        if (std::find(stops.begin(), stops.end(), c) != stops.end()) {
            return c;
        }
    }
    return nullptr;
}

// A group runs from a control with WS_GROUP up to the one before the next WS_GROUP. With the style
// on indexes 2 and 5 and hCtl at 4, first is 2, last is 5 and n is 3; one step forward is (2 + 1)
// % 3 = 0, which wraps to index 2. hCtl has to be a direct child, otherwise the result is null.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL previous) {
    Window* d = Find(hDlg);
    if (!d) {
        return nullptr;
    }
    const std::vector<HWND>& all = d->children;
    const std::size_t at = ChildIndex(all, hCtl);
    if (at == all.size()) {
        return nullptr;
    }
    auto starts = [&](std::size_t i) { return (GetWindowLong(all[i], GWL_STYLE) & WS_GROUP) != 0; };
    std::size_t first = at;
    while (first > 0 && !starts(first)) {
        --first;
    }
    std::size_t last = at + 1;
    while (last < all.size() && !starts(last)) {
        ++last;
    }
    std::size_t n = last - first;
    for (std::size_t step = 1; step < n; ++step) {
        std::size_t off = at - first;
        std::size_t i = first + (previous ? (off + n - step) % n : (off + step) % n);
        if (lx::core::Usable(all[i])) {
            return all[i];
        }
    }
    // No other control in the group can be used, so the move stays where it is.
    return hCtl;
}

// Uses the same rule as CreateDialogFromTemplate with the font in the window's record, so
// converted rectangles line up with the controls. At a font height of 16, a top of 10 units
// becomes 160 / 8 = 20 pixels.
BOOL MapDialogRect(HWND hDlg, RECT* rc) {
    Window* d = Find(hDlg);
    if (!d || !rc) {
        return FALSE;
    }
    lx::FontMetrics fm = lx::CurrentBackend().GetFontMetrics(d->font);
    rc->left = rc->left * fm.averageWidth / 4;
    rc->right = rc->right * fm.averageWidth / 4;
    rc->top = rc->top * fm.height / 8;
    rc->bottom = rc->bottom * fm.height / 8;
    return TRUE;
}
