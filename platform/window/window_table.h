// The window table and what the core modules (windows, messages, dialogs, menus, message box,
// input, drawing) share about it. Private to the layer.
//
// The table lives in window_table.cpp (handles, classes, creation and destruction), with
// window_place.cpp (Z order, positions), window_show.cpp (show, minimise, restore, enable),
// window_focus.cpp (focus, activation, capture), window_words.cpp (window words, texts, scroll
// state) and defwindowproc.cpp (the default window procedure).
//
// The rule every module follows: a window procedure may destroy any window, its own included,
// while it handles a message. So a Window* is never kept across a SendMessage (or anything
// that may send one, such as ShowWindow or SetFocus): after it, look the window up again with
// Find() and stop when it is gone.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/resource/resource_data.h"
#include "platform/winapi.h"

namespace lx::core {

struct ScrollInfo {
    int min = 0;
    int max = 0;
    int pos = 0;
};

// The control classes that the dialog manager tells apart. Fixed when a class is registered, so
// that a test on a window's class compares a number, not a name letter by letter.
enum class ClassKind { Other, Button, Edit, ListBox, ComboBox, Static };

struct WindowClass {
    std::string name;
    ClassKind kind = ClassKind::Other;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

// What the dialog manager keeps for a dialog window.
struct DialogState {
    DLGPROC proc = nullptr;
    HWND lastFocus = nullptr;  // the control to give the focus back to on activation
    int defId = IDOK;
    bool modal = false;
    bool ended = false;
    int result = 0;
    LPARAM initParam = 0;
};

struct Window {
    HWND hwnd = nullptr;
    std::string className;
    ClassKind classKind = ClassKind::Other;  // its class's kind when it was made
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    int id = 0;
    HWND parent = nullptr;       // children only
    HWND owner = nullptr;        // top-level windows only
    std::vector<HWND> children;  // creation order: tab order, and later ones lie on top
    // GetDlgItem's last answers, taking turns: a dialog's code names its few busy controls by
    // id at every turn. Forgotten when a child goes or takes another id.
    struct ItemMemo {
        int id = 0;
        HWND hwnd = nullptr;
    };
    ItemMemo itemMemo[8];
    unsigned nextMemo = 0;  // the answer to be replaced next
    RECT rect{};            // children: parent client coordinates; top-level: screen
    bool minimized = false;
    bool topmost = false;
    bool everShown = false;
    bool hiddenByOwner = false;  // hidden because its owner was minimised
    bool destroying = false;
    bool modal = false;      // a modal box: tells the backend
    bool popupKind = false;  // a menu or drop-down: no decoration
    LONG_PTR userData = 0;
    FontId font = FontId::System;
    ScrollInfo scroll[3];
    bool scrollStale = false;  // the control brings scroll[] up to date on LXM_SETTLE
    bool isDialog = false;
    DialogState dialog;
    DrawList drawList;
};

// Handles are 16-bit table indices (a window handle travels in the low word of lParam), so the
// table holds at most 0xFFFF windows; a freed slot is reused only after the counter wraps.
inline constexpr std::size_t kMaxHandles = 0x10000;
// 1 is HWND_BOTTOM, so window handles start above it.
inline constexpr std::size_t kFirstHandle = 2;

struct Table {
    // Grows with the handles given out (up to kMaxHandles), so that starting and resetting the
    // table touch only the slots that were used.
    std::vector<std::unique_ptr<Window>> slots;
    std::vector<WindowClass> classes;
    std::vector<HWND> zOrder;  // top-level windows, front first
    std::size_t nextHandle = kFirstHandle;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    bool started = false;
    bool exiting = false;  // the process is ending: backends may be gone already
};
// The one table, made on first use and never destroyed: windows left at exit are destroyed
// after static objects go. Inline, since every lookup of a window starts here.
inline Table& T() {
    static Table& table = *new Table;
    return table;
}

// Lookup; null for a handle that is not (or no longer) a window.
inline Window* Find(HWND hwnd) {
    const auto i = reinterpret_cast<std::uintptr_t>(hwnd);
    const auto& slots = T().slots;
    return i != 0 && i < slots.size() ? slots[i].get() : nullptr;
}
const WindowClass* FindClass(const char* name);
bool IsTopLevel(const Window& w);
HWND TopLevelOf(HWND hwnd);
bool IsDescendant(HWND ancestor, HWND hwnd);  // true for hwnd == ancestor too
// Top-level windows in Z order, the front one first.
const std::vector<HWND>& ZOrder();
// Screen position of a window's client (0, 0).
POINT ClientOrigin(HWND hwnd);

// The Z order (window_place.cpp). BringToFront puts hwnd at the front of its band (the
// topmost windows, or the others); PlaceInZ follows SetWindowPos's insert-after handle.
void RemoveFromZ(HWND hwnd);
void BringToFront(HWND hwnd);
void PlaceInZ(HWND hwnd, HWND insertAfter);
// WM_MOVE and WM_SIZE for what changed since before.
void SendMoveAndSize(HWND hwnd, const RECT& before);

// Showing (window_show.cpp) and activation (window_focus.cpp).
void Hide(HWND hwnd, bool top);
void Minimize(HWND hwnd);
void Restore(HWND hwnd);
// When gone was the active window, activates its owner or the next window that can be.
void ActivateNextAfter(HWND gone);

// Tells the backend how a top-level window looks now, or that its drawing changed.
void NotifyChanged(HWND hwnd);
void NotifyRedraw(HWND hwnd);

// Resets the whole table: destroys every window, forgets the classes and registers the
// control classes again.
void ResetWindows();
void EnsureStarted();
// Registers the layer's own classes (dialogs, menus); called with the control classes.
void RegisterCoreClasses();

// The queue.
void ResetQueue();
// A modeless dialog with a loop of its own, as an accessory program's window has (the help
// window): whichever loop gets its messages, they go through the dialog manager for it first,
// so its access keys and Tab work under the program's loop, which passes only its own dialog.
void SetOwnDialogLoop(HWND dialog, bool own);
// True when msg was such a dialog's and the dialog manager took it.
bool TakenByOwnDialogLoop(MSG& msg);
// One message for a modal loop: false when the loop must end (quit posted or no more input;
// a quit is left pending for the outer loop).
bool NextModalMessage(MSG& msg);

// Keyboard state from the input functions.
void ResetKeyState();

// Dialogs.
// Builds a dialog from a template; a modal one is left hidden for RunModalDialog to show.
HWND CreateDialogFromTemplate(const res::Dialog& tmpl, HWND owner, DLGPROC proc, LPARAM initParam,
                              bool modal);
// Runs the modal loop of a dialog made with modal = true and destroys it; -1 when the loop
// ended without EndDialog (no more input, or a quit).
int RunModalDialog(HWND hDlg, const std::vector<HWND>& disable);
// The enabled, visible top-level windows that a modal box owned by owner disables: the owner,
// or every window of the program for a system-modal box.
std::vector<HWND> WindowsToDisable(HWND owner, bool systemModal);
LRESULT MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline constexpr const char* kMenuClass = "#32768";
LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline constexpr const char* kDialogClass = "#32770";
// Whether hwnd is a dialog that a loop should pass through IsDialogMessage.
bool IsDialogWindow(HWND hwnd);
void DialogFocusChanged(HWND newFocus);

// Menus and message boxes, for the test driver.
struct OpenMenuInfo {
    bool open = false;
    HWND window = nullptr;
    POINT position{};
    std::vector<std::string> items;
    std::vector<UINT> ids;
};
const OpenMenuInfo& CurrentMenu();
// The item's rectangle in the menu window's client coordinates; false when there is none.
bool MenuItemRect(UINT id, RECT& rc);
void ResetMenus();

struct MessageBoxInfo {
    HWND window;
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
const std::vector<MessageBoxInfo>& ShownMessageBoxes();
// The box whose modal loop runs innermost, or null.
const MessageBoxInfo* OpenMessageBoxInfo();
void ResetMessageBoxes();

// Cursors.
void ResetCursors();
int CursorDisplayCount();
int MaxCursorDisplayCount();
CursorShape CurrentCursorShape();

// The access letter of a text ('&' marks it, "&&" is a plain '&'), or 0.
unsigned char AccessLetter(const std::string& text);

}  // namespace lx::core
