// The window table: classes, windows, parent and owner, Z order, visibility, focus, activation
// and the window record's words (GWL_*), plus the default window procedure.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/help.h"
#include "platform/icon.h"
#include "platform/window_internal.h"
#include "platform/window_table.h"

namespace lx::core {
namespace {

// Handles are 16-bit table indices (a window handle travels in the low word of lParam), so the
// table holds at most 0xFFFF windows; a freed slot is reused only after the counter wraps.
constexpr std::size_t kMaxHandles = 0x10000;
// 1 is HWND_BOTTOM, so window handles start above it.
constexpr std::size_t kFirstHandle = 2;

// Keeps the table of windows and carries out the calls that create, show, move, activate and
// destroy them. A handle is an index into the slots, and Find() turns it into a record; Z order,
// focus, active window and capture are kept beside the slots as handles. As a rule a call changes
// the record first, then tells the backend through NotifyChanged or NotifyRedraw, and sends
// messages that DefWindowProc answers when a procedure passes them on. Since a message may destroy
// windows, code here looks records up again after sending and walks copies of lists that may
// change.
struct Table {
    // Grows with the handles given out (up to kMaxHandles), so that starting and resetting the
    // table touch only the slots that were used.
    std::vector<std::unique_ptr<Window>> slots;
    std::vector<WindowClass> classes;
    std::vector<HWND> zOrder;  // top-level windows, front first
    // The slot that AllocateHandle tries first. It moves on past freed slots, so a stale handle is
    // not soon mistaken for a new window.
    std::size_t nextHandle = kFirstHandle;
    // May be a child or a top-level window, whereas active is a top-level one, as SetActiveWindow
    // climbs to it first.
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    // Set by EnsureStarted and cleared by ResetWindows, which makes the classes be registered
    // again.
    bool started = false;
    bool exiting = false;  // the process is ending: backends may be gone already
};

Table& T() {
    // Never destroyed: windows left at exit are destroyed after static objects go.
    static Table& table = *new Table;
    return table;
}

// The inverse of the cast in AllocateHandle: a handle's numeric value is its slot number.
std::size_t Index(HWND hwnd) {
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

// Compares names without regard to case, folding letters by code page 1252, so "Button" matches
// "BUTTON". b must not be null.
bool SameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b))
        return false;
    // The lengths are equal here, so b[i] stays within the string.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperCp1252(static_cast<unsigned char>(a[i])) !=
            UpperCp1252(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Turns a class name into the number kept in the class and copied to its windows. A name outside
// the table gives ClassKind::Other.
ClassKind KindOfClassName(const std::string& name) {
    static const struct {
        const char* szName;
        ClassKind kind;
    } kKinds[] = {{"BUTTON", ClassKind::Button},
                  {"EDIT", ClassKind::Edit},
                  {"LISTBOX", ClassKind::ListBox},
                  {"COMBOBOX", ClassKind::ComboBox},
                  {"STATIC", ClassKind::Static}};
    for (const auto& k : kKinds) {
        if (SameName(name, k.szName))
            return k.kind;
    }
    return ClassKind::Other;
}

// Finds a free slot, growing the vector when the counter goes past its end. The slot isn't
// reserved: it stays null until CreateWindow stores the record, so nothing may allocate another
// handle in between. Null means the table is full.
HWND AllocateHandle() {
    Table& t = T();
    // 65535 tries cover the 65534 usable slots, 2 to 65535, whatever the counter starts at.
    for (std::size_t tries = 1; tries < kMaxHandles; ++tries) {
        std::size_t i = t.nextHandle;
        // After 65535 the counter goes back to kFirstHandle, so 0 (no window) and 1 (HWND_BOTTOM)
        // are not given out.
        t.nextHandle = t.nextHandle + 1 < kMaxHandles ? t.nextHandle + 1 : kFirstHandle;
        if (i >= t.slots.size())
            t.slots.resize(i + 1);
        if (!t.slots[i])
            return reinterpret_cast<HWND>(i);
    }
    return nullptr;
}

// Does nothing when the handle isn't in the list, so callers needn't check first.
void RemoveFromZ(HWND hwnd) {
    auto& z = T().zOrder;
    z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
}

// Owned windows always lie in front of their owner: after a window moved in the Z order, its
// owned windows are put back directly in front of it, keeping their own order.
void RaiseOwned(HWND owner) {
    auto& z = T().zOrder;
    // Collected first, because the loop below removes and inserts entries in the same list.
    std::vector<HWND> owned;
    for (HWND h : z) {
        Window* w = Find(h);
        if (w && w->owner == owner)
            owned.push_back(h);
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        Window* w = Find(*it);
        auto pos = std::find(z.begin(), z.end(), owner);
        if (pos == z.end())
            return;
        // An owned window must not leave its owner's band: a non-topmost one stays behind
        // the topmost windows.
        RemoveFromZ(*it);
        // Searched again, since the removal may have shifted the owner's place and made the
        // iterator invalid.
        pos = std::find(z.begin(), z.end(), owner);
        if (!w->topmost) {
            auto band = std::find_if(z.begin(), z.end(), [](HWND h) {
                Window* x = Find(h);
                return x && !x->topmost;
            });
            // Happens when the owner is topmost and this window is not. With T1 (the owner) and T2
            // topmost and A ordinary, the window goes in front of A, not in front of T1.
            if (band > pos)
                pos = band;
        }
        z.insert(pos, *it);
        // The window moved, so what it owns must follow it in turn.
        RaiseOwned(*it);
    }
}

// Puts hwnd at the front of its band (the topmost windows, or the others).
void BringToFront(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w))
        return;
    RemoveFromZ(hwnd);
    auto& z = T().zOrder;
    auto pos = z.begin();
    // A topmost window goes to the very front, another one in front of the first that isn't
    // topmost. With T1 and T2 topmost, bringing B forward in T1, T2, A, B gives T1, T2, B, A. If
    // the others are all topmost, the search ends at the list's end and the window goes last.
    if (!w->topmost) {
        pos = std::find_if(z.begin(), z.end(), [](HWND h) {
            Window* x = Find(h);
            return x && !x->topmost;
        });
    }
    z.insert(pos, hwnd);
    RaiseOwned(hwnd);
}

// Handles the four special values first, then takes insertAfter as a real window. Child windows
// are ignored, as they have no place in this list.
void PlaceInZ(HWND hwnd, HWND insertAfter) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w))
        return;
    if (insertAfter == HWND_TOPMOST) {
        // Set before BringToFront, which reads the flag to choose the band.
        w->topmost = true;
        BringToFront(hwnd);
    } else if (insertAfter == HWND_NOTOPMOST) {
        w->topmost = false;
        BringToFront(hwnd);
    } else if (insertAfter == HWND_TOP) {
        // Keeps the topmost flag, so the window moves to the front of the band it is already in.
        BringToFront(hwnd);
    } else if (insertAfter == HWND_BOTTOM) {
        // A topmost window at the back would lie behind ordinary ones and break the bands, so it
        // gives up the flag.
        w->topmost = false;
        RemoveFromZ(hwnd);
        T().zOrder.push_back(hwnd);
    } else {
        Window* after = Find(insertAfter);
        if (!after || !IsTopLevel(*after) || insertAfter == hwnd)
            return;
        // A window placed behind a topmost one becomes topmost, and behind another one
        // stops being topmost, so the bands stay whole.
        w->topmost = after->topmost;
        RemoveFromZ(hwnd);
        auto& z = T().zOrder;
        // Searched after the removal, which shifts positions. Putting A behind C in A, B, C first
        // leaves B, C and then gives B, C, A.
        z.insert(std::find(z.begin(), z.end(), insertAfter) + 1, hwnd);
    }
    NotifyChanged(hwnd);
}

// Compares the record with the rectangle from before the change and sends a message for the part
// that differs. Moving a window without resizing it sends WM_MOVE alone.
void SendMoveAndSize(HWND hwnd, const RECT& before) {
    Window* w = Find(hwnd);
    if (!w)
        return;
    // A copy, so WM_SIZE below still describes this change even if the WM_MOVE handler moves or
    // destroys the window.
    RECT r = w->rect;
    if (r.left != before.left || r.top != before.top) {
        // The casts keep the low 16 bits, so a left of -5 travels as 0xFFFB and the receiver must
        // read the word as signed.
        SendMessage(hwnd, WM_MOVE, 0,
                    MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
    }
    w = Find(hwnd);
    if (!w)
        return;
    if (r.right - r.left != before.right - before.left ||
        r.bottom - r.top != before.bottom - before.top) {
        SendMessage(
            hwnd, WM_SIZE, 0,
            MAKELPARAM(static_cast<WORD>(r.right - r.left), static_cast<WORD>(r.bottom - r.top)));
    }
}

void ActivateNextAfter(HWND gone) {
    Table& t = T();
    if (t.active != gone)
        return;
    // Cleared first, so that SetActiveWindow finds no former window and sends no deactivation to
    // the one that is going.
    t.active = nullptr;
    Window* w = Find(gone);
    HWND owner = w ? w->owner : nullptr;
    // The owner comes first, so closing a dialog returns to the window it belongs to, not to
    // whichever lies in front.
    if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner) && !IsIconic(owner)) {
        SetActiveWindow(owner);
        return;
    }
    for (HWND h : t.zOrder) {
        Window* x = Find(h);
        if (h != gone && x && !x->destroying && (x->style & WS_VISIBLE) && !x->minimized &&
            !(x->style & WS_DISABLED) && !x->popupKind) {
            // This call reorders the list being walked, so the function must return straight after
            // it.
            SetActiveWindow(h);
            return;
        }
    }
}

// Hides the visible windows of an owner being minimised and marks them. Those the program had
// hidden itself get no mark, so ShowOwnedFor leaves them hidden.
void HideOwnedFor(HWND owner) {
    // Walks a copy, since hiding sends messages and may activate another window, both of which can
    // change the Z order.
    for (HWND h : std::vector<HWND>(T().zOrder)) {
        Window* w = Find(h);
        if (w && w->owner == owner && (w->style & WS_VISIBLE)) {
            ShowWindow(h, SW_HIDE);
            if ((w = Find(h)))
                w->hiddenByOwner = true;
        }
    }
}

// Brings back what HideOwnedFor hid, with SW_SHOWNA so that these windows don't take the
// activation from the owner being restored.
void ShowOwnedFor(HWND owner) {
    for (HWND h : std::vector<HWND>(T().zOrder)) {
        Window* w = Find(h);
        if (w && w->owner == owner && w->hiddenByOwner) {
            w->hiddenByOwner = false;
            ShowWindow(h, SW_SHOWNA);
        }
    }
}

void Minimize(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w) || w->minimized)
        return;
    // Set before the owned windows are hidden: when one of them is active, ActivateNextAfter
    // considers its owner, and must see that this one is already an icon.
    w->minimized = true;
    w->style |= WS_VISIBLE;  // shown as its icon
    w->everShown = true;
    HideOwnedFor(hwnd);
    // The focus can't stay in an icon. SetFocus refuses windows inside a minimised one for the
    // same reason.
    if (T().focus && IsDescendant(hwnd, TopLevelOf(T().focus)))
        SetFocus(nullptr);
    if ((w = Find(hwnd)))
        NotifyChanged(hwnd);
    // Last, once the window is marked as minimised, so the search for a successor passes over it.
    ActivateNextAfter(hwnd);
}

// Shows a minimised or hidden top-level window normally and makes it active. A window that wasn't
// minimised goes the same way, except that no owned windows are brought back.
void Restore(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w))
        return;
    bool wasMin = w->minimized;
    // Must come before the activation below, because both SetFocus and the default WM_ACTIVATE
    // handling give no focus to a minimised window.
    w->minimized = false;
    w->style |= WS_VISIBLE;
    w->everShown = true;
    NotifyChanged(hwnd);
    if (wasMin)
        ShowOwnedFor(hwnd);
    // A window made active while still an icon took no focus then (the window manager may
    // report the activation before the restore): it hears its activation again now.
    if (GetActiveWindow() == hwnd) {
        // The message is sent directly because SetActiveWindow sends none to a window that is
        // already active.
        if (!IsDescendant(hwnd, GetFocus()))
            SendMessage(hwnd, WM_ACTIVATE, 1, 0);
    } else {
        SetActiveWindow(hwnd);
    }
}

void DestroyTree(HWND hwnd);

// Before a window goes: the focus leaves it quietly (the window still hears of it), and so
// does the mouse capture.
void DropFocusAndCapture(HWND hwnd) {
    Table& t = T();
    if (t.focus && IsDescendant(hwnd, t.focus)) {
        HWND old = t.focus;
        // Cleared before the message, so a handler that calls GetFocus no longer sees the window
        // that is going.
        t.focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    if (t.capture && IsDescendant(hwnd, t.capture))
        t.capture = nullptr;
}

// Frees the records of a window and all its children.
void FreeTree(HWND hwnd) {
    Table& t = T();
    std::vector<HWND> stack{hwnd};
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        Window* x = Find(h);
        if (!x)
            continue;
        // The children are noted before the record is freed, since their list goes with it.
        for (HWND c : x->children)
            stack.push_back(c);
        // Handlers run during destruction may have made the window active or focused again, so
        // both are checked here once more.
        if (t.active == h)
            t.active = nullptr;
        if (t.focus == h)
            t.focus = nullptr;
        t.slots[Index(h)].reset();
    }
}

// Hides a visible window; the focus inside it goes back to its top-level window (or goes
// away with a hidden top-level window), and a hidden top-level window passes on activation.
void Hide(HWND hwnd, bool top) {
    // The window must exist: the caller, ShowWindow, has just looked it up.
    Window* w = Find(hwnd);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (T().focus && IsDescendant(hwnd, T().focus)) {
        HWND owner = TopLevelOf(hwnd);
        // For a hidden child the focus goes to its top-level window if that is visible; for a
        // top-level window the two handles are equal and the focus is cleared.
        SetFocus(owner != hwnd && IsWindowVisible(owner) ? owner : nullptr);
    }
    if (top) {
        NotifyChanged(hwnd);
        ActivateNextAfter(hwnd);
    } else {
        NotifyRedraw(hwnd);
    }
}

void DestroyChildren(Window& w) {
    // A copy, because a WM_DESTROY handler may destroy a sibling and so change the parent's list.
    std::vector<HWND> kids = w.children;
    for (HWND c : kids)
        DestroyTree(c);
}

// Sends WM_DESTROY down the tree, a parent before its children. Records stay until FreeTree runs,
// so a parent can still read its controls' texts while it handles the message.
void DestroyTree(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w)
        return;
    // Marks the window first, so that a DestroyWindow call from inside the handler returns at once
    // instead of starting over.
    w->destroying = true;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if ((w = Find(hwnd)))
        DestroyChildren(*w);
}

}  // namespace

// Gives null for 0, for an index past the slots handed out so far, and for a freed slot, whose
// pointer is empty. The record stays at the same address when the slots grow, but not beyond the
// window's life.
Window* Find(HWND hwnd) {
    std::size_t i = Index(hwnd);
    const auto& slots = T().slots;
    if (i == 0 || i >= slots.size())
        return nullptr;
    return slots[i].get();
}

// Starts the table if needed, so the layer's own classes can be found from the first call. The
// pointer leads into the vector of classes and is not valid after a class is added or removed.
const WindowClass* FindClass(const char* name) {
    EnsureStarted();
    if (!name)
        return nullptr;
    for (const WindowClass& c : T().classes) {
        if (SameName(c.name, name))
            return &c;
    }
    return nullptr;
}

// Decided by the WS_CHILD bit in the present style, not by whether a parent is set.
bool IsTopLevel(const Window& w) {
    return !(w.style & WS_CHILD);
}

// Climbs the parent links to the first window without WS_CHILD. Null when the handle is dead or
// the chain breaks on the way.
HWND TopLevelOf(HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && !IsTopLevel(*w)) {
        hwnd = w->parent;
        w = Find(hwnd);
    }
    return w ? hwnd : nullptr;
}

// Follows parent links and stops at a top-level window, so a dialog doesn't count as a descendant
// of its owner.
bool IsDescendant(HWND ancestor, HWND hwnd) {
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (w->hwnd == ancestor)
            return true;
        if (IsTopLevel(*w))
            break;
    }
    return false;
}

const std::vector<HWND>& ZOrder() {
    return T().zOrder;
}

// Adds up positions from the window to its top-level window: a child at (10, 20) in a window at
// (100, 50) gives (110, 70). A dead handle gives (0, 0).
POINT ClientOrigin(HWND hwnd) {
    POINT p{0, 0};
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        if (IsTopLevel(*w))
            break;
    }
    return p;
}

// Sends the backend a full description of a top-level window and has it redrawn. Children are
// ignored, and so is a window being destroyed.
void NotifyChanged(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w) || w->destroying || T().exiting)
        return;
    TopLevelInfo info;
    info.hwnd = hwnd;
    info.owner = w->owner;
    // A window not yet shown is reported as Hidden whatever its style; everShown is set once it is
    // shown, and the other kinds apply from then on.
    if (!w->everShown) {
        info.kind = TopLevelKind::Hidden;
    } else {
        info.kind = w->popupKind ? TopLevelKind::Popup : TopLevelKind::Normal;
    }
    info.rect = w->rect;
    info.title = w->text;
    info.iconName.clear();
    // Looked up by name at the time of the call, so if the class has been unregistered since, the
    // icon name stays empty.
    if (const WindowClass* c = FindClass(w->className.c_str()); c && c->icon) {
        info.iconName = IconName(c->icon);
    }
    info.visible = (w->style & WS_VISIBLE) != 0;
    info.minimized = w->minimized;
    info.topmost = w->topmost;
    info.modal = w->modal;
    info.minimizeBox = (w->style & WS_MINIMIZEBOX) != 0 && (w->style & WS_CAPTION) != 0;
    CurrentBackend().WindowChanged(info);
    CurrentBackend().Invalidate(hwnd);
}

// Takes a child as well: the backend is told to redraw the whole top-level window that contains
// it.
void NotifyRedraw(HWND hwnd) {
    HWND top = TopLevelOf(hwnd);
    Window* w = Find(top);
    if (w && !w->destroying && !T().exiting)
        CurrentBackend().Invalidate(top);
}

// As a task's windows go when it ends, whatever is left is destroyed at exit, so that every
// window hears WM_DESTROY and its control frees what it holds.
void DestroyAllAtExit() {
    Table& t = T();
    // Set before the first window goes, since NotifyChanged, NotifyRedraw and DestroyWindow test
    // it to keep away from the backend.
    t.exiting = true;
    SetHelpEngine(nullptr);  // it may be gone already as well
    for (HWND h : std::vector<HWND>(t.zOrder)) {
        // Destroying an owner takes its owned windows along, so later handles in the copy may
        // already be dead.
        if (Find(h))
            DestroyWindow(h);
    }
}

void EnsureStarted() {
    Table& t = T();
    if (t.started)
        return;
    // Set before the classes are registered: RegisterClass calls FindClass, which calls this
    // function again, and that inner call must return at once.
    t.started = true;
    // Being a static, this runs once in the process, so a later ResetWindows doesn't register the
    // exit handler a second time.
    static const bool registered = std::atexit(DestroyAllAtExit) == 0;
    (void)registered;
    RegisterCoreClasses();
    RegisterControlClasses();
}

void ResetWindows() {
    Table& t = T();
    // Destroy properly so that controls free their state; then forget whatever is left.
    for (HWND h : std::vector<HWND>(t.zOrder)) {
        if (Find(h))
            DestroyWindow(h);
    }
    t.slots.clear();
    t.classes.clear();
    t.zOrder.clear();
    t.nextHandle = kFirstHandle;
    t.focus = t.active = t.capture = nullptr;
    // Without this EnsureStarted would return at once and leave the table with no classes.
    t.started = false;
    EnsureStarted();
}

}  // namespace lx::core

using lx::core::Find;
using lx::core::T;
using lx::core::Window;

// ---------------------------------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------------------------------
BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || !*wc->lpszClassName)
        return FALSE;
    if (lx::core::FindClass(wc->lpszClassName))
        return FALSE;
    lx::core::WindowClass c;
    // Copied, so the caller's string needn't outlive the call.
    c.name = wc->lpszClassName;
    c.kind = lx::core::KindOfClassName(c.name);
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.icon = wc->hIcon;
    c.cursor = wc->hCursor;
    c.background = wc->hbrBackground;
    T().classes.push_back(c);
    return TRUE;
}

// Windows already made keep working, since they hold their own copy of the procedure, name and
// kind. A null name is taken as empty, which matches nothing, as RegisterClass refuses empty
// names.
BOOL UnregisterClass(LPCSTR name, HINSTANCE) {
    lx::core::EnsureStarted();
    auto& cs = T().classes;
    for (auto it = cs.begin(); it != cs.end(); ++it) {
        if (lx::core::SameName(it->name, name ? name : "")) {
            cs.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------------------------
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU hMenu, HINSTANCE, void* lpParam) {
    const lx::core::WindowClass* cls = lx::core::FindClass(className);
    if (!cls)
        return nullptr;
    bool child = (style & WS_CHILD) != 0;
    // A child needs a living parent; a top-level window may have no owner, but a dead one is
    // refused below.
    if (child && !Find(parent))
        return nullptr;
    if (!child && parent && !Find(parent))
        return nullptr;
    HWND hwnd = lx::core::AllocateHandle();
    if (!hwnd)
        return nullptr;

    auto rec = std::make_unique<Window>();
    Window& w = *rec;
    w.hwnd = hwnd;
    w.className = cls->name;
    w.classKind = cls->kind;
    w.proc = cls->proc;
    w.text = title ? title : "";
    // The visible bit is left out so that ShowWindow at the end sees a real change: it then sends
    // WM_SHOWWINDOW and sets everShown.
    w.style = style & ~static_cast<DWORD>(WS_VISIBLE);
    // Negative sizes count as 0, so right and bottom don't fall below left and top.
    w.rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (child) {
        w.parent = parent;
        // For a child the menu argument carries its control id.
        w.id = static_cast<int>(reinterpret_cast<std::intptr_t>(hMenu));
        w.font = Find(parent)->font;
    } else {
        // A control may be given as the owner; its top-level window is recorded instead.
        w.owner = parent ? lx::core::TopLevelOf(parent) : nullptr;
        // Compared with the whole WS_CAPTION mask, so a popup with just some of its bits, such as
        // a plain border, still counts as a menu or drop-down.
        w.popupKind = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
    }
    // Windows with their own scroll bars start with the classic range.
    if (style & WS_HSCROLL)
        w.scroll[SB_HORZ].max = 100;
    if (style & WS_VSCROLL)
        w.scroll[SB_VERT].max = 100;
    // From here Find() knows the window, which must be so before the first message is sent to it.
    // rec is empty afterwards, while w still refers to the record.
    T().slots[lx::core::Index(hwnd)] = std::move(rec);
    if (child) {
        Find(parent)->children.push_back(hwnd);
    } else {
        T().zOrder.insert(T().zOrder.begin(), hwnd);
        // Moves the new window from the very front to behind the topmost ones: N, T, A becomes T,
        // N, A when T is topmost.
        lx::core::BringToFront(hwnd);
        lx::core::NotifyChanged(hwnd);
    }

    // A result of -1 refuses the creation. The window already exists by now, so it goes through
    // DestroyWindow and hears WM_DESTROY.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(lpParam)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed its own window and still returned something other than -1.
    if (!Find(hwnd))
        return nullptr;
    // Tests the argument, because the record's style had the bit removed.
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    return Find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    // A call from inside the window's own WM_DESTROY handling counts as done; the outer call
    // finishes the work.
    if (w->destroying)
        return TRUE;
    bool top = lx::core::IsTopLevel(*w);
    if (top && (w->style & WS_VISIBLE)) {
        // Cleared before the owned windows go, so that when an active one is destroyed,
        // ActivateNextAfter doesn't choose this window as the next.
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        lx::core::NotifyChanged(hwnd);
    }
    // Owned windows go first, as they cannot outlive their owner.
    for (HWND h : std::vector<HWND>(T().zOrder)) {
        Window* o = Find(h);
        if (o && o->owner == hwnd)
            DestroyWindow(h);
    }
    // Destroying the owned windows ran their procedures, and one of them may have destroyed this
    // window too.
    if (!(w = Find(hwnd)) || w->destroying)
        return TRUE;
    // Done while the records are whole, so the focused control still receives WM_KILLFOCUS before
    // the first WM_DESTROY.
    lx::core::DropFocusAndCapture(hwnd);
    lx::core::DestroyTree(hwnd);
    if (!(w = Find(hwnd)))
        return TRUE;
    // Saved now, as FreeTree releases the record that holds it.
    HWND parent = w->parent;
    if (top) {
        // Must come before FreeTree, because it reads the owner from the record. The destroying
        // mark keeps the window itself from being chosen.
        lx::core::ActivateNextAfter(hwnd);
        lx::core::RemoveFromZ(hwnd);
        if (!T().exiting)
            lx::CurrentBackend().WindowDestroyed(hwnd);
    }
    lx::core::FreeTree(hwnd);
    // A top-level window has no parent, so the lookup gives null and this step is left out.
    if (Window* p = Find(parent)) {
        p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd),
                          p->children.end());
        lx::core::NotifyRedraw(parent);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

// For a top-level window this is the owner, which may be null; GetWindowOwner gives null for
// children instead.
HWND GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w)
        return nullptr;
    return lx::core::IsTopLevel(*w) ? w->owner : w->parent;
}

HWND GetWindowOwner(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && lx::core::IsTopLevel(*w) ? w->owner : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Showing, moving and the Z order
// ---------------------------------------------------------------------------------------------
BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool top = lx::core::IsTopLevel(*w);
    switch (cmd) {
        case SW_HIDE:
            if (wasVisible)
                lx::core::Hide(hwnd, top);
            return wasVisible;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            if (top)
                lx::core::Minimize(hwnd);
            return wasVisible;
        case SW_RESTORE:
            if (top) {
                lx::core::Restore(hwnd);
                return wasVisible;
            }
            break;
        default:
            break;
    }
    // Showing a window directly settles its state, so restoring the owner later needn't show it
    // again.
    w->hiddenByOwner = false;
    // WM_SHOWWINDOW is sent only when a hidden window appears, not when a visible one is shown
    // again.
    if (!wasVisible) {
        w->style |= WS_VISIBLE;
        w->everShown = true;
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    }
    if (!(w = Find(hwnd)))
        return wasVisible;
    if (top) {
        lx::core::NotifyChanged(hwnd);
        // Menus, drop-downs and disabled windows are shown without becoming active, as are those
        // shown with SW_SHOWNA or SW_SHOWNOACTIVATE.
        bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && !w->popupKind &&
                        !(w->style & WS_DISABLED);
        if (activate) {
            SetActiveWindow(hwnd);
        } else if (!wasVisible) {
            // SetActiveWindow would have raised the window; without activation, a newly shown one
            // is raised here, and one already visible keeps its place.
            lx::core::BringToFront(hwnd);
        }
    } else {
        lx::core::NotifyRedraw(hwnd);
    }
    return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    RECT before = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        // The right and bottom edges come first, as they need the old left and top for the size. A
        // rectangle of 10, 10, 110, 60 moved to (30, 40) gets right 130 and bottom 90.
        w->rect.right = x + (w->rect.right - w->rect.left);
        w->rect.bottom = y + (w->rect.bottom - w->rect.top);
        w->rect.left = x;
        w->rect.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        // Uses the left and top already moved above, so a move and a resize in one call agree.
        w->rect.right = w->rect.left + std::max(cx, 0);
        w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    bool top = lx::core::IsTopLevel(*w);
    if (top && !(flags & SWP_NOZORDER))
        lx::core::PlaceInZ(hwnd, insertAfter);
    if (top)
        lx::core::NotifyChanged(hwnd);
    lx::core::NotifyRedraw(top ? hwnd : w->parent);
    // Sent after the record and the backend are up to date, so a handler that asks for the
    // rectangle gets the new one.
    lx::core::SendMoveAndSize(hwnd, before);
    if (flags & SWP_SHOWWINDOW) {
        // Showing wins when both the show and the hide flag are given.
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(hwnd, SW_HIDE);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    // The null insert-after handle isn't used, because SWP_NOZORDER skips the Z order step.
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Gives screen coordinates, for a child too. The size is that of the client area, as the record
// keeps no frame around it.
BOOL GetWindowRect(HWND hwnd, RECT* rc) {
    Window* w = Find(hwnd);
    if (!w || !rc)
        return FALSE;
    POINT o = lx::core::ClientOrigin(hwnd);
    *rc =
        RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rc) {
    Window* w = Find(hwnd);
    if (!w || !rc)
        return FALSE;
    *rc = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    if (!Find(hwnd) || !pt)
        return FALSE;
    POINT o = lx::core::ClientOrigin(hwnd);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    if (!Find(hwnd) || !pt)
        return FALSE;
    POINT o = lx::core::ClientOrigin(hwnd);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// A window counts as visible when it and its parents up to the top-level one have WS_VISIBLE. A
// minimised window still counts, since it keeps that bit.
BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    for (; w; w = Find(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (lx::core::IsTopLevel(*w))
            break;
    }
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

// Returns whether the window was disabled before. Asking for the state it already has sends no
// message.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if ((enable != FALSE) == !wasDisabled)
        return wasDisabled;
    if (enable) {
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        // The style changes before the focus moves, so handlers that run then already see the
        // window as disabled.
        w->style |= WS_DISABLED;
        // A disabled window takes no keys, so it cannot keep the focus or the mouse.
        if (T().focus && lx::core::IsDescendant(hwnd, T().focus))
            SetFocus(nullptr);
        if (T().capture && lx::core::IsDescendant(hwnd, T().capture))
            ReleaseCapture();
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    lx::core::NotifyRedraw(hwnd);
    return wasDisabled;
}

// Looks at the window's own bit; a control in a disabled dialog still reports as enabled.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// The rectangle and the erase flag are ignored: the whole top-level window is redrawn.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    if (!Find(hwnd))
        return FALSE;
    lx::core::NotifyRedraw(hwnd);
    return TRUE;
}

// Draws nothing itself and just tells whether the window exists.
BOOL UpdateWindow(HWND hwnd) {
    return Find(hwnd) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Focus, activation and capture
// ---------------------------------------------------------------------------------------------
HWND SetFocus(HWND hwnd) {
    lx::core::Table& t = T();
    HWND old = t.focus;
    if (hwnd && !Find(hwnd))
        return nullptr;
    if (hwnd == old)
        return old;
    if (hwnd) {
        HWND top = lx::core::TopLevelOf(hwnd);
        if (Find(top)->minimized)
            return nullptr;
        // Sends WM_ACTIVATE, whose default handling may call this function again for the top-level
        // window. The inner call finds that window active already, so it goes no deeper.
        if (t.active != top)
            SetActiveWindow(top);
        // Activation may already have moved the focus (a dialog gives it back to its control).
        if (!Find(hwnd))
            return nullptr;
        if (t.focus == hwnd)
            return old;
        // Read again, since activation may have put the focus on the top-level window; that one
        // must now get WM_KILLFOCUS, not the window noted at the start.
        old = t.focus;
    }
    // Stored before the messages, so that handlers calling GetFocus see the new window.
    t.focus = hwnd;
    if (old && Find(old))
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed the target.
    // WM_SETFOCUS then must not be sent to a window that no longer has it.
    if (hwnd && t.focus == hwnd) {
        lx::core::DialogFocusChanged(hwnd);
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() {
    return T().focus;
}

// Activates the top-level window that contains hwnd and returns the one active before. Null leaves
// no window active.
HWND SetActiveWindow(HWND hwnd) {
    lx::core::Table& t = T();
    HWND old = t.active;
    if (hwnd) {
        hwnd = lx::core::TopLevelOf(hwnd);
        if (!hwnd)
            return nullptr;
    }
    // The window is already active, so it is raised but hears no WM_ACTIVATE.
    if (hwnd == old) {
        if (hwnd)
            lx::core::BringToFront(hwnd);
        return old;
    }
    // Stored before both messages, so that SetFocus called from a handler finds the window active
    // and doesn't activate it again.
    t.active = hwnd;
    if (old && Find(old))
        SendMessage(old, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(hwnd));
    // The window losing the activation has run its procedure and may have destroyed the new one.
    if (hwnd && Find(hwnd)) {
        lx::core::BringToFront(hwnd);
        lx::core::NotifyChanged(hwnd);
        SendMessage(hwnd, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow() {
    return T().active;
}

// A null or dead handle releases the capture. Neither this nor ReleaseCapture sends a message.
HWND SetCapture(HWND hwnd) {
    HWND old = T().capture;
    T().capture = Find(hwnd) ? hwnd : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    T().capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    return T().capture;
}

// ---------------------------------------------------------------------------------------------
// The record's words and texts
// ---------------------------------------------------------------------------------------------
LONG_PTR GetWindowLong(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_ID:
            return w->id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_USERDATA:
            return w->userData;
        default:
            return 0;
    }
}

// Returns the former value, which lets a caller that replaces the procedure pass messages on to
// the old one with CallWindowProc. A null procedure is ignored.
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = GetWindowLong(hwnd, index);
    switch (index) {
        case GWL_WNDPROC:
            if (value)
                w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWL_ID:
            w->id = static_cast<int>(value);
            break;
        case GWL_STYLE:
            // The bits are stored as given: changing WS_VISIBLE here sends no WM_SHOWWINDOW and
            // moves neither focus nor activation, unlike ShowWindow.
            w->style = static_cast<DWORD>(value);
            lx::core::NotifyChanged(lx::core::TopLevelOf(hwnd));
            break;
        case GWL_USERDATA:
            w->userData = value;
            break;
        default:
            return 0;
    }
    return old;
}

// Sent as a message, so a window procedure can handle its text in its own way; DefWindowProc
// stores it in the record. A null text is sent as an empty one.
BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!Find(hwnd))
        return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                        : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int room) {
    if (!buffer || room <= 0)
        return 0;
    buffer[0] = '\0';
    if (!Find(hwnd))
        return 0;
    // room counts the closing zero, as CopyTextOut shows for the default case.
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(room), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!Find(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !lx::core::IsTopLevel(*w) ? w->id : 0;
}

namespace lx {

FontId WindowFont(HWND hwnd) {
    core::Window* w = core::Find(hwnd);
    return w ? w->font : FontId::System;
}

void* GetControlData(HWND hwnd) {
    return reinterpret_cast<void*>(GetWindowLong(hwnd, GWL_USERDATA));
}

void SetControlData(HWND hwnd, void* data) {
    SetWindowLong(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(data));
}

}  // namespace lx

// ---------------------------------------------------------------------------------------------
// Scroll state kept in the window record
// ---------------------------------------------------------------------------------------------
namespace {
lx::core::ScrollInfo* Bar(HWND hwnd, int bar) {
    Window* w = Find(hwnd);
    // SB_HORZ to SB_CTL are the indices of the three bars in the record; other values give null
    // and the callers report 0 or FALSE.
    if (!w || bar < SB_HORZ || bar > SB_CTL)
        return nullptr;
    return &w->scroll[bar];
}
}  // namespace

int GetScrollPos(HWND hwnd, int bar) {
    lx::core::ScrollInfo* s = Bar(hwnd, bar);
    return s ? s->pos : 0;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
    lx::core::ScrollInfo* s = Bar(hwnd, bar);
    if (!s)
        return 0;
    int old = s->pos;
    // Works for a reversed range too: with min 10 and max 0 the bounds are 0 and 10, and a
    // position of 15 becomes 10.
    s->pos = std::clamp(pos, std::min(s->min, s->max), std::max(s->min, s->max));
    if (s->pos != old)
        lx::core::NotifyRedraw(hwnd);
    return old;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    lx::core::ScrollInfo* s = Bar(hwnd, bar);
    if (!s)
        return FALSE;
    if (minPos)
        *minPos = s->min;
    if (maxPos)
        *maxPos = s->max;
    return TRUE;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL) {
    lx::core::ScrollInfo* s = Bar(hwnd, bar);
    if (!s)
        return FALSE;
    s->min = minPos;
    s->max = maxPos;
    // Keeps the position inside the new range, so a position of 80 becomes 50 when the range
    // shrinks to 0 to 50.
    s->pos = std::clamp(s->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    lx::core::NotifyRedraw(hwnd);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The default window procedure
// ---------------------------------------------------------------------------------------------
namespace {

// Copies what fits and ends it with a zero; the result is the number of characters without that
// zero.
LRESULT CopyTextOut(const std::string& text, WPARAM room, LPARAM lParam) {
    char* out = reinterpret_cast<char*>(lParam);
    if (!out || room == 0)
        return 0;
    // One place is kept for the zero: "Window" with room for 5 gives "Wind" and 4. A room of 0 has
    // been turned away above, as the subtraction would wrap round.
    std::size_t n = std::min<std::size_t>(text.size(), room - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT DefSysCommand(HWND hwnd, WPARAM sc, LPARAM lParam) {
    // The low four bits of the command are masked off before the comparison, as Windows keeps them
    // for its own use.
    switch (sc & 0xFFF0) {
        case SC_CLOSE:
            // Sent as a message rather than destroying the window here, so that its procedure can
            // ask the user or refuse.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case SC_MOVE: {
            // The window manager has dragged the window: lParam carries the new top-left
            // corner of the client area in screen coordinates (signed words).
            int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            // Read as signed, so 0xFFF6 means -10 and a window dragged above the top of the screen
            // keeps its true position.
            int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            // The zero size is ignored under SWP_NOSIZE; the window then hears WM_MOVE as for a
            // move made by the program.
            SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace

// Answers what a window procedure passes on. Messages without a case give 0, which for WM_CREATE
// lets the creation go on.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    switch (msg) {
        case WM_CLOSE:
            // The record is gone after this, so w must not be used again.
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            return DefSysCommand(hwnd, wParam, lParam);
        case WM_SETTEXT: {
            const char* s = reinterpret_cast<const char*>(lParam);
            // Kept as the window's own copy, so the sender's buffer may go after the call. A null
            // text clears it.
            w->text = s ? s : "";
            if (lx::core::IsTopLevel(*w))
                lx::core::NotifyChanged(hwnd);
            lx::core::NotifyRedraw(hwnd);
            return TRUE;
        }
        case WM_GETTEXT:
            return CopyTextOut(w->text, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_SETFONT:
            w->font = static_cast<lx::FontId>(wParam);
            lx::core::NotifyRedraw(hwnd);
            return 0;
        case WM_GETFONT:
            return static_cast<LRESULT>(w->font);
        case WM_ACTIVATE:
            // An activated window takes the focus unless one of its own windows has it.
            if (LOWORD(wParam) != 0 && !lx::core::IsDescendant(hwnd, GetFocus()) && !w->minimized) {
                // When SetActiveWindow sent the message, this window is already stored as active,
                // so SetFocus doesn't activate it again.
                SetFocus(hwnd);
            }
            return 0;
        case lx::LXM_DRAW: {
            const auto* dc = reinterpret_cast<const lx::DrawContext*>(lParam);
            // A top-level window gets a plain background; a child that leaves drawing to this
            // procedure draws nothing.
            if (dc && lx::core::IsTopLevel(*w)) {
                dc->Fill(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top},
                         lx::kColorFace);
            }
            return 0;
        }
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4) {
                // Alt+F4 pressed in a control closes the window that contains it, by the same path
                // as SC_CLOSE in DefSysCommand.
                SendMessage(lx::core::TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSCHAR:
            // An Alt+letter that nothing took.
            lx::CurrentBackend().Beep();
            return 0;
        case WM_GETDLGCODE:
            return 0;
        default:
            return 0;
    }
}

// Calls the given procedure directly, whatever the window's record holds; a null one gives 0.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}
