// The window table: handles, classes, creation and destruction, and what the backend hears of
// a top-level window.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/exchange/cp1252.h"
#include "platform/help/help.h"
#include "platform/resource/icon.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx::core {
namespace {

// Turns handles into slots of the table and runs a window's life from CreateWindow to
// DestroyWindow. Creation looks up the class, stores a record, links it into its parent's children
// or the Z order, and then sends WM_CREATE. Destruction works in two passes: DestroyTree sends
// WM_DESTROY while the records still exist, and FreeTree releases them once activation and the Z
// order are settled. NotifyChanged and NotifyRedraw pass the state of top-level windows to the
// backend, and fall silent for a window being destroyed or at exit.
std::size_t Index(HWND hwnd) {
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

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
        if (Cp1252EqualNoCase(name, k.szName)) {
            return k.kind;
        }
    }
    return ClassKind::Other;
}

// Searches from nextHandle, skipping slots in use, and wraps from 0xFFFF to 2. On an empty table
// the first call grows slots to 3 and returns 2. The slot is not reserved: the caller must store
// its record before another handle is asked for. Null means that the table is full.
HWND AllocateHandle() {
    Table& t = T();
    for (std::size_t tries = 1; tries < kMaxHandles; ++tries) {
        std::size_t i = t.nextHandle;
        t.nextHandle = t.nextHandle + 1 < kMaxHandles ? t.nextHandle + 1 : kFirstHandle;
        if (i >= t.slots.size()) {
            t.slots.resize(i + 1);
        }
        if (!t.slots[i]) {
            return reinterpret_cast<HWND>(i);
        }
    }
    return nullptr;
}

void DestroyTree(HWND hwnd);

// Before a window goes: the focus leaves it quietly (the window still hears of it), and so
// does the mouse capture.
void DropFocusAndCapture(HWND hwnd) {
    Table& t = T();
    if (t.focus && IsDescendant(hwnd, t.focus)) {
        HWND old = t.focus;
        // Cleared before the message, so that the handler already finds no focus.
        t.focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    if (t.capture && IsDescendant(hwnd, t.capture)) {
        t.capture = nullptr;
    }
}

// Frees the records of a window and all its children.
void FreeTree(HWND hwnd) {
    Table& t = T();
    std::vector<HWND> stack{hwnd};
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        Window* x = Find(h);
        if (!x) {
            continue;
        }
        for (HWND c : x->children) {
            stack.push_back(c);
        }
        if (t.active == h) {
            t.active = nullptr;
        }
        if (t.focus == h) {
            t.focus = nullptr;
        }
        // Last, because this frees x, whose children were read above.
        t.slots[Index(h)].reset();
    }
}

void DestroyChildren(Window& w) {
    // A copy, because a WM_DESTROY handler may destroy a sibling, which erases it from w.children,
    // or even free w itself.
    std::vector<HWND> kids = w.children;
    for (HWND c : kids) {
        DestroyTree(c);
    }
}

void DestroyTree(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) {
        return;
    }
    // Set before the message: a DestroyWindow call for this window from its own WM_DESTROY handler
    // then returns at once instead of starting over.
    w->destroying = true;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if ((w = Find(hwnd))) {
        DestroyChildren(*w);
    }
}

}  // namespace

// The result points into the classes vector, so a later RegisterClass may invalidate it. Looking
// up a name starts the table, so the control classes are there from the first call.
const WindowClass* FindClass(const char* name) {
    EnsureStarted();
    if (!name) {
        return nullptr;
    }
    for (const WindowClass& c : T().classes) {
        if (Cp1252EqualNoCase(c.name, name)) {
            return &c;
        }
    }
    return nullptr;
}

bool IsTopLevel(const Window& w) {
    return !(w.style & WS_CHILD);
}

// Climbs the parent links; a top-level window gives itself, an unknown handle null.
HWND TopLevelOf(HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && !IsTopLevel(*w)) {
        hwnd = w->parent;
        w = Find(hwnd);
    }
    return w ? hwnd : nullptr;
}

// Follows parents, not owners: a dialog is no descendant of the window that owns it.
bool IsDescendant(HWND ancestor, HWND hwnd) {
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        if (w->hwnd == ancestor) {
            return true;
        }
        if (IsTopLevel(*w)) {
            break;
        }
    }
    return false;
}

// Adds up the rectangles' corners: a child at (10, 20) in a top-level window at (100, 50) gives
// (110, 70). An unknown handle gives (0, 0).
POINT ClientOrigin(HWND hwnd) {
    POINT p{0, 0};
    for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        if (IsTopLevel(*w)) {
            break;
        }
    }
    return p;
}

void NotifyChanged(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !IsTopLevel(*w) || w->destroying || T().exiting) {
        return;
    }
    TopLevelInfo info;
    info.hwnd = hwnd;
    info.owner = w->owner;
    // A window not shown yet is reported as Hidden, whatever its style; everShown stays set when
    // it is hidden later, so from then on info.visible tells the two states apart.
    if (!w->everShown) {
        info.kind = TopLevelKind::Hidden;
    } else {
        info.kind = w->popupKind ? TopLevelKind::Popup : TopLevelKind::Normal;
    }
    info.rect = w->rect;
    info.title = w->text;
    info.iconName.clear();
    if (const WindowClass* c = FindClass(w->className.c_str()); c && c->icon) {
        info.iconName = IconName(c->icon);
    }
    info.visible = (w->style & WS_VISIBLE) != 0;
    info.minimized = w->minimized;
    info.topmost = w->topmost;
    info.modal = w->modal;
    info.minimizeBox = (w->style & WS_MINIMIZEBOX) != 0 && (w->style & WS_CAPTION) != 0;
    info.maximizeBox = (w->style & WS_MAXIMIZEBOX) != 0 && (w->style & WS_CAPTION) != 0;
    info.sizingBorder = (w->style & WS_THICKFRAME) != 0;
    CurrentBackend().WindowChanged(info);
    CurrentBackend().Invalidate(hwnd);
}

void NotifyRedraw(HWND hwnd) {
    HWND top = TopLevelOf(hwnd);
    Window* w = Find(top);
    if (w && !w->destroying && !T().exiting) {
        CurrentBackend().Invalidate(top);
    }
}

// As a task's windows go when it ends, whatever is left is destroyed at exit, so that every
// window hears WM_DESTROY and its control frees what it holds.
void DestroyAllAtExit() {
    Table& t = T();
    // Set first, so that the destruction below no longer reaches the backend.
    t.exiting = true;
    SetHelpEngine(nullptr);  // it may be gone already as well
    // A copy, as DestroyWindow changes zOrder; it also takes owned windows along, hence the lookup
    // for each handle.
    for (HWND h : std::vector<HWND>(t.zOrder)) {
        if (Find(h)) {
            DestroyWindow(h);
        }
    }
}

void EnsureStarted() {
    Table& t = T();
    if (t.started) {
        return;
    }
    // Set before the classes are registered: RegisterClass comes back here through FindClass and
    // would otherwise recurse without end.
    t.started = true;
    // A static, so that a restart by ResetWindows does not add the exit handler a second time.
    static const bool registered = std::atexit(DestroyAllAtExit) == 0;
    (void)registered;
    RegisterCoreClasses();
    RegisterControlClasses();
}

void ResetWindows() {
    Table& t = T();
    // Destroy properly so that controls free their state; then forget whatever is left.
    for (HWND h : std::vector<HWND>(t.zOrder)) {
        if (Find(h)) {
            DestroyWindow(h);
        }
    }
    t.slots.clear();
    t.classes.clear();
    t.zOrder.clear();
    t.nextHandle = kFirstHandle;
    t.focus = t.active = t.capture = nullptr;
    // The classes are gone, so EnsureStarted has to run in full again.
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
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || !*wc->lpszClassName) {
        return FALSE;
    }
    // Names are compared without regard to case and the first registration stands: "button" is
    // refused once "BUTTON" exists.
    if (lx::core::FindClass(wc->lpszClassName)) {
        return FALSE;
    }
    lx::core::WindowClass c;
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

// ---------------------------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------------------------
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU hMenu, HINSTANCE, void* lpParam) {
    const lx::core::WindowClass* cls = lx::core::FindClass(className);
    if (!cls) {
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !Find(parent)) {
        return nullptr;
    }
    // A top-level window may do without an owner, but a handle given for one must be a live
    // window.
    if (!child && parent && !Find(parent)) {
        return nullptr;
    }
    HWND hwnd = lx::core::AllocateHandle();
    if (!hwnd) {
        return nullptr;
    }

    auto rec = std::make_unique<Window>();
    Window& w = *rec;
    w.hwnd = hwnd;
    w.className = cls->name;
    w.classKind = cls->kind;
    w.proc = cls->proc;
    w.text = title ? title : "";
    // Visibility is held back until WM_CREATE has succeeded; ShowWindow at the end then finds a
    // hidden window and sends WM_SHOWWINDOW.
    w.style = style & ~static_cast<DWORD>(WS_VISIBLE);
    w.rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (child) {
        w.parent = parent;
        // For a child, the menu argument carries the control's id.
        w.id = static_cast<int>(reinterpret_cast<std::intptr_t>(hMenu));
        w.font = Find(parent)->font;
    } else {
        // An owner is a top-level window: when a button is passed, the window that contains it
        // becomes the owner.
        w.owner = parent ? lx::core::TopLevelOf(parent) : nullptr;
        // The whole WS_CAPTION mask is compared, as it has more than one bit: WS_POPUP with just
        // WS_BORDER still counts as a popup kind, while WS_POPUP with WS_CAPTION does not.
        w.popupKind = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
    }
    // Windows with their own scroll bars start with the classic range.
    if (style & WS_HSCROLL) {
        w.scroll[SB_HORZ].max = 100;
    }
    if (style & WS_VSCROLL) {
        w.scroll[SB_VERT].max = 100;
    }
    // The record must be in its slot before the calls below, which find the window by its handle.
    // Moving the pointer leaves w valid.
    T().slots[lx::core::Index(hwnd)] = std::move(rec);
    if (child) {
        Find(parent)->children.push_back(hwnd);
    } else {
        T().zOrder.insert(T().zOrder.begin(), hwnd);
        // Moves the new window from the very front to the front of its band, behind the topmost
        // windows.
        lx::core::BringToFront(hwnd);
        lx::core::NotifyChanged(hwnd);
    }

    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(lpParam)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window without returning -1.
    if (!Find(hwnd)) {
        return nullptr;
    }
    if (style & WS_VISIBLE) {
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    }
    return Find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) {
        return FALSE;
    }
    if (w->destroying) {
        return TRUE;
    }
    bool top = lx::core::IsTopLevel(*w);
    // Reported as hidden now, because NotifyChanged ignores the window once destroying is set.
    if (top && (w->style & WS_VISIBLE)) {
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        lx::core::NotifyChanged(hwnd);
    }
    // Owned windows go first, as they cannot outlive their owner.
    for (HWND h : std::vector<HWND>(T().zOrder)) {
        Window* o = Find(h);
        if (o && o->owner == hwnd) {
            DestroyWindow(h);
        }
    }
    // Destroying the owned windows ran their handlers, which may have destroyed this one too.
    if (!(w = Find(hwnd)) || w->destroying) {
        return TRUE;
    }
    lx::core::DropFocusAndCapture(hwnd);
    lx::core::DestroyTree(hwnd);
    if (!(w = Find(hwnd))) {
        return TRUE;
    }
    // Read now, since FreeTree releases w.
    HWND parent = w->parent;
    if (top) {
        // Has to come before FreeTree, as it reads the owner from the record of the window that
        // goes.
        lx::core::ActivateNextAfter(hwnd);
        lx::core::RemoveFromZ(hwnd);
        if (!T().exiting) {
            lx::CurrentBackend().WindowDestroyed(hwnd);
        }
    }
    lx::core::FreeTree(hwnd);
    if (Window* p = Find(parent)) {
        p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd),
                          p->children.end());
        // Otherwise GetDlgItem's remembered answers could still name the freed handle.
        std::fill(std::begin(p->itemMemo), std::end(p->itemMemo), Window::ItemMemo{});
        lx::core::NotifyRedraw(parent);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

// For a top-level window this is the owner, which may be null; GetWindowOwner gives null for a
// child instead.
HWND GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) {
        return nullptr;
    }
    return lx::core::IsTopLevel(*w) ? w->owner : w->parent;
}

HWND GetWindowOwner(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && lx::core::IsTopLevel(*w) ? w->owner : nullptr;
}
