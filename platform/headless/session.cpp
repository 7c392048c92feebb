// The headless session: a fresh layer per session, the program on its own thread taking
// strict turns with its caller, and scripted input through the layer's real input paths.
#include "platform/headless/session.h"

#include "platform/headless/session_impl.h"

#include <algorithm>

#include "platform/exchange/clipboard.h"
#include "platform/exchange/globalmem.h"
#include "platform/headless/backend_headless.h"
#include "platform/help/help.h"
#include "platform/resource/instance.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_table.h"

namespace lx::headless {

// The name the definitions below are written under; the tests know the session by it too.
using Driver = Session;

namespace {

void ResetLayer() {
    SetBackend(nullptr);
    Headless().SetWaitHandler(nullptr);
    core::ResetMenus();
    core::ResetMessageBoxes();
    core::ResetWindows();
    core::ResetQueue();
    core::ResetCursors();
    core::ResetKeyState();
    ResetClipboard();
    ResetGlobalMemory();
    ClearHelpRecords();
    SetHelpEngine(nullptr);
    Headless().Reset();
}

bool IsClassNamed(HWND hwnd, const char* name) {
    core::Window* w = core::Find(hwnd);
    if (!w) {
        return false;
    }
    const core::WindowClass* a = core::FindClass(w->className.c_str());
    return a && a == core::FindClass(name);
}

// Client coordinates of hwnd in its top-level window's client area.
POINT InTopLevel(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    ScreenToClient(core::TopLevelOf(hwnd), &p);
    return p;
}

POINT Centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

// Called on the program thread whenever its queue is empty.
bool Driver::Impl::ProgramWaits() {
    std::unique_lock<std::mutex> lock(mutex);
    if (stopping) {
        return false;
    }
    programTurn = false;
    cv.notify_all();
    cv.wait(lock, [this] { return programTurn; });
    return !stopping;
}

void Driver::Impl::GiveTurnAndWait() {
    std::unique_lock<std::mutex> lock(mutex);
    if (!running) {
        return;
    }
    programTurn = true;
    cv.notify_all();
    cv.wait(lock, [this] { return !programTurn; });
}

void Driver::Impl::PumpInProcess() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (core::TakenByOwnDialogLoop(msg)) {
            continue;
        }
        HWND dialog =
            routing == DialogRouting::OneDialog ? routedDialog : core::TopLevelOf(msg.hwnd);
        if (dialog && core::IsDialogWindow(dialog) && IsDialogMessage(dialog, &msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

Session::Session(std::string modulePath, std::string windowsDir, std::string userDataDir)
    : impl_(std::make_unique<Impl>()) {
    ResetLayer();
    ResetInstances();
    SetModulePath(modulePath);
    SetWindowsDirectory(windowsDir);
    SetUserDataDirectory(userDataDir.empty() ? windowsDir : userDataDir);
    impl_->hInst = RegisterInstance(res::ProgramResources());
}

Session::~Session() {
    if (Running()) {
        PostQuitMessage(0);
        RunUntilIdle();
    }
    if (Running()) {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
        impl_->programTurn = true;
        impl_->cv.notify_all();
    }
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
    ResetLayer();
}

void Driver::Start(std::function<int()> body) {
    if (impl_->running || impl_->thread.joinable()) {
        return;
    }
    Impl* impl = impl_.get();
    Headless().SetWaitHandler([impl] { return impl->ProgramWaits(); });
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->running = true;
        impl->stopping = false;
        impl->programTurn = true;
    }
    impl->thread = std::thread([impl, body = std::move(body)] {
        {
            std::unique_lock<std::mutex> lock(impl->mutex);
            impl->cv.wait(lock, [impl] { return impl->programTurn; });
        }
        int code = body();
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->exitCode = code;
        impl->running = false;
        impl->programTurn = false;
        impl->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(impl->mutex);
    impl->cv.wait(lock, [impl] { return !impl->programTurn; });
}

void Driver::SetDialogRouting(DialogRouting routing, HWND dialog) {
    impl_->routing = routing;
    impl_->routedDialog = dialog;
}

HINSTANCE Driver::Instance() const {
    return impl_->hInst;
}

bool Driver::Running() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->running;
}

int Driver::ExitCode() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->exitCode;
}

void Driver::RunUntilIdle() {
    if (impl_->thread.joinable()) {
        impl_->GiveTurnAndWait();
        if (!Running()) {
            impl_->thread.join();
        }
    } else {
        impl_->PumpInProcess();
    }
}

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------
void Driver::Key(WPARAM vk, unsigned modifiers) {
    InputKey(vk, true, modifiers);
    RunUntilIdle();
    InputKey(vk, false, modifiers);
    RunUntilIdle();
    // The modifiers are let go with the key.
    core::ResetKeyState();
}

void Driver::Type(const std::string& cp1252) {
    for (char c : cp1252) {
        InputChar(static_cast<unsigned char>(c));
        RunUntilIdle();
    }
}

void Driver::Click(HWND hwnd) {
    RECT rc;
    if (!GetClientRect(hwnd, &rc)) {
        return;
    }
    POINT c = Centre(rc);
    ClickAt(hwnd, c.x, c.y);
}

void Driver::ClickAt(HWND hwnd, int x, int y) {
    HWND top = core::TopLevelOf(hwnd);
    if (!top) {
        return;
    }
    POINT p = InTopLevel(hwnd, x, y);
    InputMouse(top, p.x, p.y, MouseAction::Down);
    RunUntilIdle();
    InputMouse(top, p.x, p.y, MouseAction::Up);
    RunUntilIdle();
}

void Driver::DoubleClick(HWND hwnd, int x, int y) {
    HWND top = core::TopLevelOf(hwnd);
    if (!top) {
        return;
    }
    POINT p = InTopLevel(hwnd, x, y);
    const MouseAction steps[] = {MouseAction::Down, MouseAction::Up, MouseAction::DoubleClick,
                                 MouseAction::Up};
    for (MouseAction a : steps) {
        InputMouse(top, p.x, p.y, a);
        RunUntilIdle();
    }
}

void Driver::ClickScrollArrow(HWND hwnd, int bar, bool upOrLeft) {
    HWND top = core::TopLevelOf(hwnd);
    if (!top) {
        return;
    }
    unsigned want =
        bar == SB_HORZ ? (upOrLeft ? kArrowLeft : kArrowRight) : (upOrLeft ? kArrowUp : kArrowDown);
    RECT client;
    GetClientRect(hwnd, &client);
    POINT o = InTopLevel(hwnd, 0, 0);
    RECT area{o.x, o.y, o.x + client.right, o.y + client.bottom};
    // The arrow is clicked where the control draws it.
    POINT target{-1, -1};
    for (const DrawCommand& c : GetDrawList(top)) {
        if (c.kind != DrawKind::Arrow || c.flags != want) {
            continue;
        }
        POINT m = Centre(c.rc);
        if (m.x >= area.left && m.x < area.right && m.y >= area.top && m.y < area.bottom) {
            target = m;
            break;
        }
    }
    if (target.x < 0) {
        // Nothing drawn: the classic place, at the end of the bar inside the border.
        int inset = BorderSize() + ScrollBarSize() / 2;
        if (bar == SB_HORZ) {
            target = POINT{upOrLeft ? area.left + inset : area.right - inset - ScrollBarSize(),
                           area.bottom - inset};
        } else {
            target = POINT{area.right - inset,
                           upOrLeft ? area.top + inset : area.bottom - inset - ScrollBarSize()};
        }
    }
    InputMouse(top, target.x, target.y, MouseAction::Down);
    RunUntilIdle();
    InputMouse(top, target.x, target.y, MouseAction::Up);
    RunUntilIdle();
}

void Driver::Wheel(HWND hwnd, int notches) {
    HWND top = core::TopLevelOf(hwnd);
    RECT rc;
    if (!top || !GetClientRect(hwnd, &rc)) {
        return;
    }
    POINT c = Centre(rc);
    POINT p = InTopLevel(hwnd, c.x, c.y);
    InputWheel(top, p.x, p.y, notches);
    RunUntilIdle();
}

void Driver::SysCommand(HWND topLevel, WPARAM sc) {
    InputSysCommand(topLevel, sc);
    RunUntilIdle();
}

void Driver::UserMove(HWND topLevel, int x, int y) {
    InputMoved(topLevel, x, y);
    RunUntilIdle();
}

void Driver::Activate(HWND topLevel, bool active) {
    InputActivate(topLevel, active);
    RunUntilIdle();
}

// ---------------------------------------------------------------------------------------------
// Modal boxes and menus
// ---------------------------------------------------------------------------------------------
bool Driver::MessageBoxOpen() const {
    return core::OpenMessageBoxInfo() != nullptr;
}

MessageBoxRecord Driver::OpenMessageBox() const {
    const core::MessageBoxInfo* b = core::OpenMessageBoxInfo();
    if (!b) {
        return MessageBoxRecord{nullptr, "", "", 0};
    }
    return MessageBoxRecord{b->owner, b->text, b->caption, b->type};
}

void Driver::AnswerMessageBox(int id) {
    const core::MessageBoxInfo* b = core::OpenMessageBoxInfo();
    if (!b) {
        return;
    }
    HWND button = GetDlgItem(b->window, id);
    if (button) {
        Click(button);
    } else if (id == IDCANCEL) {
        Key(VK_ESCAPE);
    }
}

bool Driver::MenuOpen() const {
    return core::CurrentMenu().open;
}
POINT Driver::MenuPosition() const {
    return core::CurrentMenu().position;
}
std::vector<std::string> Driver::MenuItems() const {
    return core::CurrentMenu().items;
}

void Driver::ChooseMenuItem(UINT id) {
    const core::OpenMenuInfo& m = core::CurrentMenu();
    RECT rc;
    if (!m.open) {
        return;
    }
    if (id == 0 || !core::MenuItemRect(id, rc)) {
        Key(VK_ESCAPE);
        return;
    }
    HWND win = m.window;
    POINT c = Centre(rc);
    InputMouse(win, c.x, c.y, MouseAction::Down);
    RunUntilIdle();
    InputMouse(win, c.x, c.y, MouseAction::Up);
    RunUntilIdle();
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------
HWND Driver::FindTopLevel(const std::string& title) const {
    for (HWND h : core::ZOrder()) {
        core::Window* w = core::Find(h);
        if (w && (w->style & WS_VISIBLE) && w->text == title) {
            return h;
        }
    }
    return nullptr;
}

std::vector<HWND> Driver::TopLevels() const {
    return core::ZOrder();
}

std::string Driver::Text(HWND hwnd) const {
    int n = GetWindowTextLength(hwnd);
    std::string buf(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    int got = GetWindowText(hwnd, buf.data(), static_cast<int>(buf.size()));
    buf.resize(static_cast<std::size_t>(std::max(got, 0)));
    return buf;
}

std::vector<std::string> Driver::Items(HWND listOrCombo) const {
    bool combo = IsClassNamed(listOrCombo, "COMBOBOX");
    if (!combo && !IsClassNamed(listOrCombo, "LISTBOX")) {
        return {};
    }
    UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT;
    UINT len = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    UINT get = combo ? CB_GETLBTEXT : LB_GETTEXT;
    std::vector<std::string> out;
    LRESULT n = SendMessage(listOrCombo, count, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT l = SendMessage(listOrCombo, len, static_cast<WPARAM>(i), 0);
        std::string buf(static_cast<std::size_t>(std::max<LRESULT>(l, 0)) + 1, '\0');
        LRESULT got = SendMessage(listOrCombo, get, static_cast<WPARAM>(i),
                                  reinterpret_cast<LPARAM>(buf.data()));
        buf.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, l < 0 ? 0 : l)));
        out.push_back(buf);
    }
    return out;
}

int Driver::CurSel(HWND listOrCombo) const {
    UINT msg = IsClassNamed(listOrCombo, "COMBOBOX") ? CB_GETCURSEL : LB_GETCURSEL;
    return static_cast<int>(SendMessage(listOrCombo, msg, 0, 0));
}

int Driver::TopIndex(HWND list) const {
    return static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0));
}

int Driver::ScrollPos(HWND hwnd, int bar) const {
    return GetScrollPos(hwnd, bar);
}
bool Driver::Visible(HWND hwnd) const {
    return IsWindowVisible(hwnd) != FALSE;
}
bool Driver::Enabled(HWND hwnd) const {
    return IsWindowEnabled(hwnd) != FALSE;
}

bool Driver::Checked(HWND button) const {
    return SendMessage(button, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED);
}

HWND Driver::Focus() const {
    return GetFocus();
}
HWND Driver::Active() const {
    return GetActiveWindow();
}

RECT Driver::Rect(HWND hwnd) const {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc;
}

bool Driver::Topmost(HWND topLevel) const {
    core::Window* w = core::Find(topLevel);
    return w && w->topmost;
}

bool Driver::Minimized(HWND topLevel) const {
    return IsIconic(topLevel) != FALSE;
}

const DrawList& Driver::Drawing(HWND topLevel) const {
    return GetDrawList(topLevel);
}

// ---------------------------------------------------------------------------------------------
// Clipboard and records
// ---------------------------------------------------------------------------------------------
void Driver::SetClipboard(const std::string& cp1252) {
    Headless().SetClipboard(cp1252);
}
void Driver::ClearClipboard() {
    Headless().ClearClipboard();
}
bool Driver::HasClipboardText() const {
    return Headless().HasClipboard();
}
std::string Driver::Clipboard() const {
    return Headless().ClipboardText();
}

void Driver::ForgetRecords() {
    if (!core::OpenMessageBoxInfo()) {
        core::ResetMessageBoxes();
    }
    ClearHelpRecords();
}

std::vector<MessageBoxRecord> Driver::MessageBoxes() const {
    std::vector<MessageBoxRecord> out;
    for (const core::MessageBoxInfo& b : core::ShownMessageBoxes()) {
        out.push_back(MessageBoxRecord{b.owner, b.text, b.caption, b.type});
    }
    return out;
}

std::vector<HelpCallRecord> Driver::HelpCalls() const {
    std::vector<HelpCallRecord> out;
    for (const HelpCall& c : RecordedHelpCalls()) {
        out.push_back(HelpCallRecord{c.hwnd, c.file, c.command, c.key, c.data});
    }
    return out;
}

std::vector<std::string> Driver::Ctl3dCalls() const {
    return RecordedCtl3dCalls();
}

CursorState Driver::Cursor() const {
    return CursorState{Headless().LastCursorShape(), core::CursorDisplayCount()};
}

int Driver::MaxWaitDepth() const {
    return core::MaxCursorDisplayCount();
}

}  // namespace lx::headless
