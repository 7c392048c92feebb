// The desktop backend: every top-level window of the layer as an SDL window drawn by the
// software renderer on its own surface, and SDL's events fed back as the layer's input. It
// keeps no widget state: only which SDL window shows which top-level window.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/desktop/clipboard_x11.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/display_scale.h"
#include "platform/desktop/fonts.h"
#include "platform/desktop/input_map.h"
#include "platform/desktop/painter.h"
#include "platform/desktop/x11_window.h"
#include "platform/exchange/cp1252.h"
#include "platform/resource/icon.h"

namespace lx::desktop {
namespace {

// An owner that does not answer may hold the start back this long, no more.
constexpr int kClipboardReadTimeoutMs = 250;
// After an owner did not answer, the reads that follow at once (the layer asks whether there is
// text, then for the text) do not wait for it again.
constexpr Uint64 kHungOwnerMemoryMs = 2000;
// How long the program waits for the keeper to own the clipboard.
constexpr int kKeeperTimeoutMs = 3000;
// WM_CLASS of every window; the desktop entry's StartupWMClass names the class.
constexpr const char* kWindowName = "lexaro";
constexpr const char* kWindowClass = "Lexaro";
// A window manager that ignores the gravity hint places the frame where the client was asked
// for: the client then lands by the frame's size away. Larger differences are someone's move.
constexpr int kMaxFrameOffset = 64;
// How often a placement is corrected before what the manager does is taken as its last word.
constexpr int kMaxCorrections = 3;
// How often a window still waiting to be shown is looked after.
constexpr int kMapCheckMs = 250;
// How long a minimised window shown again while its manager still seemed to keep the icon is
// looked at: a manager on its way out maps its icons before it gives up its check window.
constexpr Uint64 kIconCheckMs = 2000;
// How long after a window is first mapped the manager's placement is told from a user's move
// (its synthetic ConfigureNotify may come after the first exposure).
constexpr Uint64 kPlacementMs = 1500;
// Room kept for the window manager's frame when a window is brought onto a screen, unless
// the manager says in time what its frame takes: as much as the largest common frames (a
// 37-pixel title bar, borders of up to 8), so that a slow manager's frame fits too.
constexpr int kFrameSide = 8;
constexpr int kFrameTop = 40;
constexpr FrameExtents kDefaultFrame{kFrameSide, kFrameSide, kFrameTop, kFrameSide};
// How long a window brought onto a screen waits for the manager to say how large its frame
// will be (only managers that offer to are asked).
constexpr int kFrameExtentsTimeoutMs = 500;

// The largest of the dialogs, in pixels at the DPI of `fonts`, with room for a frame.
PixelSize LargestDialog(const res::Module& resources, const Fonts& fonts) {
    FontMetrics fm = fonts.Metrics(FontId::Dialog);
    PixelSize size{0, 0};
    for (std::size_t i = 0; i < resources.dialogCount; ++i) {
        const res::Dialog& d = resources.dialogs[i];
        size.width = std::max(size.width, d.cx * fm.averageWidth / 4 + 2 * kFrameSide);
        size.height = std::max(size.height, d.cy * fm.height / 8 + kFrameTop + kFrameSide);
    }
    return size;
}

// One shown top-level window.
struct Shown {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    TopLevelInfo info{};
    bool dirty = true;
    bool mapped = false;
    // Until the window manager's first placement of a new window has been seen, or this SDL
    // tick (a window the manager leaves in place reports no placement at all).
    bool placing = false;
    Uint64 placingUntil = 0;
    int corrections = 0;  // requests made again since the window was mapped
    bool framed = false;  // a window manager has framed it (since let go, perhaps)
    // Where the window manager puts the client relative to where it was asked for (a manager
    // that ignores gravity): every request is corrected by it, so positions do not creep.
    int offsetX = 0;
    int offsetY = 0;
    // The server reports the window unmapped, whatever we asked for (between managers).
    bool unmapped = false;
    // We asked the window manager to make the window an icon and it has not yet.
    bool minimizing = false;
    // We mapped the window and the server has not shown it yet.
    bool awaitingMap = false;
    // To be made an icon once shown (see Minimize).
    bool iconifyWhenShown = false;
    // SDL reported a minimise that the window manager had not (yet) written down.
    bool maybeIconified = false;
    // Minimised and shown again while a manager still seemed to keep the icon: looked at again
    // until then (0: not looked at).
    Uint64 iconCheckUntil = 0;
    // We asked the window manager to take back the full-screen or maximised state it gave a
    // window of fixed size; once it has, the window goes back to its place and size.
    bool leavingSizeState = false;
};

void LostDisplayMessage() {
    static const char message[] = "LEXARO: the X display went away; nothing was saved\n";
    if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {
        // Nowhere left to say it.
    }
}

class SdlBackend final : public DesktopBackend {
  public:
    explicit SdlBackend(DesktopOptions options) : options_(std::move(options)) {
        if (options_.keeperPath.empty()) {
            options_.keeperPath = DefaultKeeperPath();
        }
    }
    ~SdlBackend() override { Close(); }

    OpenFailure Open(std::string* error);
    void Close() override;

    void WindowChanged(const TopLevelInfo& info) override;
    void WindowDestroyed(HWND hwnd) override;
    void Invalidate(HWND hwnd) override;
    int Dpi() override { return fonts_.Dpi(); }
    FontMetrics GetFontMetrics(FontId font) override { return fonts_.Metrics(font); }
    SIZE MeasureText(FontId font, const char* text, int length) override {
        return fonts_.Measure(font, text, length);
    }
    bool ReadClipboardText(std::string& text) override;
    bool WriteClipboardText(const std::string& text) override;
    void SetCursorShape(CursorShape shape) override;
    void Beep() override;
    bool WaitForInput() override;

  private:
    int ScreenDpi() const;
    bool FitFontsToScreen(std::string* error);
    void Create(Shown& shown);
    void Update(Shown& shown, const TopLevelInfo& info);
    bool KeepFixedSize(Shown& shown);
    void LookAtSizeStatesLeft();
    void Apply(const TopLevelInfo& info);
    bool CoveredByOwnedWindow(const TopLevelInfo& info) const;
    bool KeptAbove(const TopLevelInfo& info) const;
    void Destroy(Shown& shown);
    void AttachRenderer(Shown& shown);
    void SetIcon(Shown& shown);
    void Minimize(Shown& shown);
    // stateAsShown: the window state is first brought to what the layer shows (always on top
    // or not), which may have changed while it was hidden.
    void Map(Shown& shown, bool stateAsShown = true);
    RECT OnAScreen(const RECT& rect, const FrameExtents& frame = kDefaultFrame) const;
    bool Placed(Shown& shown, int x, int y, POINT notice);
    bool PutBackBetweenManagers(Shown& shown, int x, int y);
    bool LookAtWhatWasLetGo();
    POINT OntoAScreen(const Shown& shown);
    bool Reappeared(Shown& shown);
    bool HandleMoved(Shown& shown, POINT notice);
    bool MovedUnseen();
    bool MapWhatWasLost();
    static bool IconLost(const Shown& shown);
    void LookAtOwners();
    bool AwaitingMaps() const;
    void RenderDirty();
    bool Handle(const SDL_Event& event);
    bool HandleWindowEvent(const SDL_WindowEvent& event);
    bool HandleMinimized(Shown& shown);
    bool HandleShown(Shown& shown);
    bool HandleFocusLost(HWND hwnd);
    bool HandleKey(const SDL_KeyboardEvent& event);
    bool HandleText(const SDL_TextInputEvent& event);
    bool HandleButton(const SDL_MouseButtonEvent& event);
    bool HandleMotion(const SDL_MouseMotionEvent& event);
    bool HandleWheel(const SDL_MouseWheelEvent& event);
    Shown* FindBySdlId(Uint32 id);
    SDL_Window* AnyWindow() const;
    bool PopupShown() const;

    DesktopOptions options_;
    bool open_ = false;
    Fonts fonts_;
    std::map<HWND, Shown> shown_;
    std::map<CursorShape, SDL_Cursor*> cursors_;
    bool suppressText_ = false;      // the last key was an Alt or Ctrl shortcut
    Uint64 hungOwnerUntil_ = 0;      // SDL ticks until which a silent clipboard owner is not asked
    std::string programIcon_;        // the first class icon seen: the program's, for every window
    std::set<HWND> ownersToLookAt_;  // owners whose owned windows changed since the last wait
    ClipboardRead startRead_;        // the clipboard asked for at start, until the first frame
    HWND deactivateWhenIdle_ = nullptr;
    HWND active_ = nullptr;  // the window the layer was last told has the focus  // lost the focus
                             // with a pop-up open (see FOCUS_LOST)
};

OpenFailure SdlBackend::Open(std::string* error) {
    // Ask for X11 by name: without a display SDL would otherwise pick an invisible driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A terminating signal ends the program as it would any other, not as a quiet SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The clipboard's owner is asked first, so that it answers while SDL starts; the same
    // connection gives the resources the scale is read from.
    startRead_.Begin();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        startRead_.Cancel();
        if (error) {
            std::string why = WhyNoDisplay();
            *error = why.empty() ? SDL_GetError() : why + " (SDL: " + SDL_GetError() + ")";
        }
        return OpenFailure::NoDisplay;
    }
    open_ = true;
    IgnoreProtocolErrors();
    EndProgramWhenDisplayLost(LostDisplayMessage);
    const int dpi =
        options_.dpi > 0 ? options_.dpi : DisplayDpi(startRead_.Resources(), ScreenDpi());
    if (!fonts_.Open(dpi, error) ||
        (options_.dpi <= 0 && options_.resources && !FitFontsToScreen(error))) {
        Close();
        return OpenFailure::NoFont;
    }
    SDL_StartTextInput();
    return OpenFailure::None;
}

// A scale so large that the program's dialogs would not fit on the screen (a factor of 100, an
// Xft.dpi of 1000) is brought down to the largest that fits the first screen's usable area
// (the screen the dialog opens on, unless a saved place puts it on another).
bool SdlBackend::FitFontsToScreen(std::string* error) {
    SDL_Rect b;
    if (SDL_GetDisplayUsableBounds(0, &b) != 0) {
        return true;
    }
    int fitted = FitDpi(fonts_.Dpi(), {b.w, b.h}, [&](int dpi) {
        if (dpi == fonts_.Dpi()) {
            return LargestDialog(*options_.resources, fonts_);
        }
        Fonts trial;
        return trial.Open(dpi, nullptr) ? LargestDialog(*options_.resources, trial)
                                        : PixelSize{0, 0};
    });
    return fitted == fonts_.Dpi() || fonts_.Open(fitted, error);
}

void SdlBackend::Close() {
    if (!open_) {
        return;
    }
    for (auto& [hwnd, shown] : shown_) {
        Destroy(shown);
    }
    shown_.clear();
    for (auto& [shape, cursor] : cursors_) {
        SDL_FreeCursor(cursor);
    }
    cursors_.clear();
    startRead_.Cancel();
    SDL_Quit();
    open_ = false;
}

// The screen's vertical dots per inch, kept within sensible bounds; 96 when unknown.
int SdlBackend::ScreenDpi() const {
    float diagonal = 0, horizontal = 0, vertical = 0;
    if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) != 0 || vertical < 1) {
        return 96;
    }
    int dpi = static_cast<int>(std::lround(vertical));
    return dpi < 72 ? 96 : dpi > 240 ? 240 : dpi;
}

void SdlBackend::WindowChanged(const TopLevelInfo& info) {
    Apply(info);
    // An owned window coming or going may cover or uncover its owner: looked at once the
    // layer is done (a minimise hides the dialog before it makes the host an icon, and the
    // host must not be shown as a window in between).
    if (info.owner) {
        ownersToLookAt_.insert(info.owner);
    }
}

void SdlBackend::LookAtOwners() {
    std::set<HWND> owners;
    owners.swap(ownersToLookAt_);
    for (HWND owner : owners) {
        auto found = shown_.find(owner);
        if (found != shown_.end()) {
            const TopLevelInfo ownerInfo = found->second.info;
            Apply(ownerInfo);
        }
    }
}

// A window owned by an always-on-top window (help, a message box over the dialog) is on top
// with it: a manager keeps a window above in a layer of its own, and some (metacity) keep a
// transient window in its own layer, under its owner, unless it is there too.
bool SdlBackend::KeptAbove(const TopLevelInfo& info) const {
    if (info.topmost) {
        return true;
    }
    auto owner = shown_.find(info.owner);
    return info.owner && owner != shown_.end() && owner->second.info.topmost &&
           owner->second.info.kind == TopLevelKind::Normal;
}

// A window that an owned window covers exactly (the program's host behind its dialog once
// restored) is not shown: to the user and the window manager the pair is one window, with one
// taskbar entry, as it is one window on the screen.
bool SdlBackend::CoveredByOwnedWindow(const TopLevelInfo& info) const {
    if (info.minimized || info.kind != TopLevelKind::Normal) {
        return false;
    }
    for (const auto& [hwnd, other] : shown_) {
        const TopLevelInfo& o = other.info;
        if (hwnd != info.hwnd && o.owner == info.hwnd && o.visible && !o.minimized &&
            o.kind == TopLevelKind::Normal && o.rect.left == info.rect.left &&
            o.rect.top == info.rect.top && o.rect.right == info.rect.right &&
            o.rect.bottom == info.rect.bottom) {
            return true;
        }
    }
    return false;
}

void SdlBackend::Apply(const TopLevelInfo& info) {
    Shown& shown = shown_[info.hwnd];
    if (programIcon_.empty()) {
        programIcon_ = info.iconName;
    }
    bool wanted = info.visible && info.kind != TopLevelKind::Hidden && !CoveredByOwnedWindow(info);
    if (!wanted) {
        if (shown.window && shown.mapped) {
            if (SDL_GetWindowFlags(shown.window) & SDL_WINDOW_SHOWN) {
                SDL_HideWindow(shown.window);
            } else {
                Withdraw(shown.window);
            }
        }
        shown.mapped = false;
        shown.info = info;
        return;
    }
    if (!shown.window) {
        shown.info = info;
        Create(shown);
        return;
    }
    Update(shown, info);
}

void SdlBackend::Create(Shown& shown) {
    const TopLevelInfo& info = shown.info;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (info.kind == TopLevelKind::Popup) {
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                 SDL_WINDOW_SKIP_TASKBAR;
    } else if (KeptAbove(info)) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    if (info.kind == TopLevelKind::Normal && info.sizingBorder) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    bool normal = info.kind == TopLevelKind::Normal;
    RECT rect = normal ? OnAScreen(info.rect) : info.rect;
    int width = std::max(1, static_cast<int>(rect.right - rect.left));
    int height = std::max(1, static_cast<int>(rect.bottom - rect.top));
    std::string title = Cp1252ToUtf8(info.title);
    shown.window = SDL_CreateWindow(title.c_str(), rect.left, rect.top, width, height, flags);
    if (!shown.window) {
        return;
    }
    // Brought onto a screen: with room for the frame the manager will really give it.
    FrameExtents frame{};
    if (normal && (rect.left != info.rect.left || rect.top != info.rect.top) &&
        AskFrameExtents(shown.window, kFrameExtentsTimeoutMs, frame)) {
        rect = OnAScreen(info.rect, frame);
        MoveClientTo(shown.window, rect.left, rect.top);
    }
    SetWindowClass(shown.window, kWindowName, kWindowClass);
    LeaveWindowGroup(shown.window);
    auto owner = shown_.find(info.owner);
    bool ownerShown = owner != shown_.end() && owner->second.window && owner->second.mapped &&
                      owner->second.info.kind == TopLevelKind::Normal;
    // A modal box, or a window owned by a window on the screen (the help window by the
    // dialog), stays above its owner. The dialog's owner, the hidden host, is not on it.
    if (normal && (info.modal || ownerShown)) {
        MakeTransientFor(shown.window, ownerShown ? owner->second.window : nullptr, info.modal);
    }
    SetIconName(shown.window, title);
    if (normal) {
        const bool fixed = !info.sizingBorder;
        UseClientPositions(shown.window, rect.left, rect.top, fixed ? width : 0,
                           fixed ? height : 0);
        SetFrameFunctions(shown.window, {info.minimizeBox, info.maximizeBox, info.sizingBorder});
        shown.placing = true;
        shown.placingUntil = SDL_GetTicks64() + kPlacementMs;
    }
    SetIcon(shown);
    AttachRenderer(shown);
    if (normal) {
        WatchManager(shown.window);
    }
    // SDL wrote the state with the window, the always-on-top flag included.
    Map(shown, false);
    if (info.minimized) {
        Minimize(shown);
    }
    if (rect.left != info.rect.left || rect.top != info.rect.top) {
        InputMoved(info.hwnd, rect.left, rect.top);
    }
    shown.info.rect = rect;
}

// A managed window is mapped without SDL's wait for the server's word: SDL waits for it
// without end, and a request that reaches a window manager as it goes away never gets it. SDL
// hears of the mapping as an event, as of any other.
void SdlBackend::Map(Shown& shown, bool stateAsShown) {
    if (shown.info.kind == TopLevelKind::Normal) {
        if (stateAsShown) {
            SetAboveBeforeMapping(shown.window, KeptAbove(shown.info));
        }
        MapAgain(shown.window);
    } else {
        SDL_ShowWindow(shown.window);
    }
    shown.mapped = true;
    shown.awaitingMap = shown.info.kind == TopLevelKind::Normal;
    shown.dirty = true;
}

// Windows mapped while a window manager went away may never show: their requests went to it.
// Once no manager runs, they are mapped again.
// Also a minimise the manager has confirmed since SDL reported it; true when one was passed on.
bool SdlBackend::MapWhatWasLost() {
    bool fed = false;
    for (auto& [hwnd, shown] : shown_) {
        if (shown.awaitingMap && shown.mapped && shown.window && !ManagerRuns(shown.window)) {
            MapAgain(shown.window);
        }
        if (shown.maybeIconified && shown.window && !shown.info.minimized) {
            if (IconifiedByManager(shown.window)) {
                shown.maybeIconified = false;
                InputSysCommand(hwnd, SC_MINIMIZE);
                fed = true;
            } else if (!ManagerRuns(shown.window)) {
                shown.maybeIconified = false;
            }
        }
        if (shown.iconCheckUntil != 0 && shown.window) {
            if (IconLost(shown)) {
                shown.iconCheckUntil = 0;
                InputSysCommand(hwnd, SC_RESTORE);
                fed = true;
            } else if (!shown.info.minimized || SDL_GetTicks64() > shown.iconCheckUntil) {
                shown.iconCheckUntil = 0;
            }
        }
    }
    return fed;
}

bool SdlBackend::AwaitingMaps() const {
    for (const auto& [hwnd, shown] : shown_) {
        if ((shown.awaitingMap && shown.mapped) || shown.maybeIconified ||
            shown.iconCheckUntil != 0) {
            return true;
        }
    }
    return false;
}

// The rectangle moved, as little as it takes, fully onto the screen it overlaps most (the
// first when it overlaps none: a monitor unplugged, a position from another machine), with
// room for the frame. A rectangle already on a screen is left alone.
RECT SdlBackend::OnAScreen(const RECT& rect, const FrameExtents& frame) const {
    int best = -1;
    long bestArea = -1;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) != 0) {
            continue;
        }
        if (rect.left >= b.x && rect.top >= b.y && rect.right <= b.x + b.w &&
            rect.bottom <= b.y + b.h) {
            return rect;
        }
        long w = std::min<long>(rect.right, b.x + b.w) - std::max<long>(rect.left, b.x);
        long h = std::min<long>(rect.bottom, b.y + b.h) - std::max<long>(rect.top, b.y);
        long area = w > 0 && h > 0 ? w * h : 0;
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    SDL_Rect b;
    if (best < 0 || SDL_GetDisplayUsableBounds(best, &b) != 0) {
        return rect;
    }
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    int x = std::clamp(static_cast<int>(rect.left), b.x + frame.left,
                       std::max(b.x + frame.left, b.x + b.w - frame.right - width));
    int y = std::clamp(static_cast<int>(rect.top), b.y + frame.top,
                       std::max(b.y + frame.top, b.y + b.h - frame.bottom - height));
    return RECT{x, y, x + width, y + height};
}

// Where a window the program moves goes: where it asked, unless that is off the screens (a
// saved position from a monitor unplugged); the layer then hears of the place taken instead.
POINT SdlBackend::OntoAScreen(const Shown& shown) {
    FrameExtents frame{};
    RECT fixed =
        OnAScreen(shown.info.rect, AskFrameExtents(shown.window, 0, frame) ? frame : kDefaultFrame);
    if (fixed.left != shown.info.rect.left || fixed.top != shown.info.rect.top) {
        InputMoved(shown.info.hwnd, fixed.left, fixed.top);
    }
    return POINT{fixed.left, fixed.top};
}

// A window mapped again by someone else: the server maps what a window manager leaves on its
// way out, icons and withdrawn windows alike. A minimised window that no manager keeps as an
// icon (or was to make one when it went) is restored: the dialog comes back and the host goes.
// A window the layer hides is hidden again. The pair stays one window, managed or not.
bool SdlBackend::Reappeared(Shown& shown) {
    WatchManager(shown.window);  // perhaps a new one
    if (!shown.mapped) {
        Withdraw(shown.window);
        return false;
    }

    if (IconLost(shown)) {
        InputSysCommand(shown.info.hwnd, SC_RESTORE);
        return true;
    }
    if (shown.info.minimized) {
        shown.iconCheckUntil = SDL_GetTicks64() + kIconCheckMs;
    }
    return false;
}

// Minimised with no manager left to keep the icon: there is no icon to show.
bool SdlBackend::IconLost(const Shown& shown) {
    bool noKeeper = !shown.minimizing || !ManagerRuns(shown.window);
    return shown.info.minimized && noKeeper && !IconifiedByManager(shown.window);
}

bool SdlBackend::HandleMoved(Shown& shown, POINT notice) {
    int x = 0, y = 0;
    if (KeepFixedSize(shown) || !ClientPosition(shown.window, x, y)) {
        return false;
    }
    if (Placed(shown, x, y, notice) || PutBackBetweenManagers(shown, x, y)) {
        return false;
    }
    if (x == shown.info.rect.left && y == shown.info.rect.top) {
        return false;
    }
    InputMoved(shown.info.hwnd, x, y);
    return true;
}

// A manager may move the frame and tell the client nothing (icewm's Tile, which keeps the
// size): before input that acts on the window or ends it, where it really is is looked at, so
// what is saved is where the user sees it. True when a move was fed.
bool SdlBackend::MovedUnseen() {
    bool fed = false;
    for (auto& [hwnd, shown] : shown_) {
        bool placing = shown.placing && SDL_GetTicks64() <= shown.placingUntil;
        if (shown.info.kind != TopLevelKind::Normal || shown.info.minimized || !shown.mapped ||
            shown.unmapped || placing || shown.leavingSizeState) {
            continue;
        }
        int x = 0, y = 0;
        if (ClientPosition(shown.window, x, y) &&
            (x != shown.info.rect.left || y != shown.info.rect.top)) {
            InputMoved(hwnd, x, y);
            fed = true;
        }
    }
    return fed;
}

// The window manager's placement of a new window, and its answers to the corrections that
// follow. Where it put the client elsewhere than asked, by no more than a frame, it ignored
// gravity: the request is corrected by that much and made again, and the placement is nobody's
// move. Managers differ in when they ignore it: at mapping and at every move (the request
// must then name the frame's corner), or at mapping only (i3: a move names the client's), so
// the correction is itself corrected by what the next answer shows. True when it was that.
// Until the manager has framed the window, what the server shows is our own request's; and
// once it has, its notice (the event's position) may say the window is where asked before the
// frame it has just made gets there (openbox): on a loaded machine the server is seen in
// between, far from anywhere asked.
bool SdlBackend::Placed(Shown& shown, int x, int y, POINT notice) {
    if (!shown.placing || SDL_GetTicks64() > shown.placingUntil) {
        return false;
    }
    if (ParentedToRoot(shown.window) && ManagerRuns(shown.window)) {
        return true;
    }
    const int ex = x - shown.info.rect.left, ey = y - shown.info.rect.top;
    if (ex == 0 && ey == 0) {
        shown.placing = false;
        return true;
    }
    const bool far = std::abs(ex) > kMaxFrameOffset || std::abs(ey) > kMaxFrameOffset;
    if (far && notice.x == shown.info.rect.left && notice.y == shown.info.rect.top) {
        return true;
    }
    if (shown.corrections >= kMaxCorrections || far) {
        shown.placing = false;
        return false;
    }
    ++shown.corrections;
    shown.offsetX += ex;
    shown.offsetY += ey;
    shown.placingUntil = SDL_GetTicks64() + kPlacementMs;
    MoveClientTo(shown.window, shown.info.rect.left - shown.offsetX,
                 shown.info.rect.top - shown.offsetY);
    return true;
}

// SDL says nothing of a window let go (an unmapping, a reparenting and a mapping in a row are
// a reparenting to it, and an icon mapped again at the root may come the same way): looked at
// whenever the display had news SDL did not pass on. A window is put back in place; an icon
// with no manager left to keep it is restored. True when that was fed.
bool SdlBackend::LookAtWhatWasLetGo() {
    bool fed = false;
    for (auto& [hwnd, shown] : shown_) {
        if (!shown.window || !shown.mapped || shown.info.kind != TopLevelKind::Normal) {
            continue;
        }
        if (!ParentedToRoot(shown.window)) {
            shown.framed = true;
            continue;
        }
        int x = 0, y = 0;
        if (shown.info.minimized) {
            if (IconLost(shown)) {
                InputSysCommand(hwnd, SC_RESTORE);
                fed = true;
            }
        } else if (!shown.unmapped && ClientPosition(shown.window, x, y)) {
            PutBackBetweenManagers(shown, x, y);
        }
    }
    return fed;
}

// A window no manager frames was let go by one (it is mapped again at the root): a manager
// leaving puts the client where it pleases (metacity and mutter where their frame was, a title
// bar higher, whatever its gravity), and the next one keeps it there. Nobody's move: the
// window goes back to its place. True when the window is not framed.
// A window not yet framed is left to its placement.
bool SdlBackend::PutBackBetweenManagers(Shown& shown, int x, int y) {
    if (!ParentedToRoot(shown.window)) {
        shown.framed = true;
        return false;
    }
    if (!shown.framed) {
        return false;
    }
    const RECT place = OnAScreen(shown.info.rect);
    if (x != place.left || y != place.top) {
        MoveClientTo(shown.window, place.left, place.top);
    }
    return true;
}

// A window of fixed size that the window manager made full-screen or maximised anyway is
// asked back out of that state; what it went through meanwhile is nobody's move, and once the
// state is gone the window goes back to its place and size (icewm leaves it in the screen's
// corner, and at the full screen's size when it was moved meanwhile). True while it is in such
// a state, and as it leaves it. (A resize that another program asked for and the manager
// allowed is left alone: sizing back from here moves the window under managers that apply the
// gravity to a resize.)
bool SdlBackend::KeepFixedSize(Shown& shown) {
    const RECT& rc = shown.info.rect;
    if (shown.info.kind != TopLevelKind::Normal || shown.info.sizingBorder) {
        return false;
    }
    if (LeaveSizeStates(shown.window)) {
        shown.leavingSizeState = true;
        return true;
    }
    // The state is gone: a state that kept the size ends with no more than the manager's
    // PropertyNotify, so this is also looked at before waiting for input.
    if (shown.leavingSizeState) {
        shown.leavingSizeState = false;
        PlaceClient(shown.window, rc.left - shown.offsetX, rc.top - shown.offsetY,
                    rc.right - rc.left, rc.bottom - rc.top);
        return true;
    }
    return false;
}

// Whether the manager has taken back the size state of a window waiting for it: looked at
// whenever the display has news, as the manager's PropertyNotify on _NET_WM_STATE or its
// ConfigureNotify wakes the wait. A window still in the state is not asked again here: only a
// configure notice asks again, so that a manager that rewrites the state it keeps cannot keep
// the two programs answering each other.
void SdlBackend::LookAtSizeStatesLeft() {
    for (auto& [hwnd, shown] : shown_) {
        if (shown.leavingSizeState && !InSizeState(shown.window)) {
            KeepFixedSize(shown);
        }
    }
}

void SdlBackend::Update(Shown& shown, const TopLevelInfo& info) {
    TopLevelInfo old = shown.info;
    shown.info = info;
    if (info.title != old.title) {
        std::string title = Cp1252ToUtf8(info.title);
        SDL_SetWindowTitle(shown.window, title.c_str());
        SetIconName(shown.window, title);
    }
    if (info.iconName != old.iconName) {
        SetIcon(shown);
    }
    int width = std::max(1, static_cast<int>(info.rect.right - info.rect.left));
    int height = std::max(1, static_cast<int>(info.rect.bottom - info.rect.top));
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(shown.window, &w, &h);
    if (w != width || h != height) {
        if (info.kind == TopLevelKind::Normal && !info.sizingBorder) {
            FixSize(shown.window, width, height);
        }
        SDL_SetWindowSize(shown.window, width, height);
        AttachRenderer(shown);
    }
    SDL_GetWindowPosition(shown.window, &x, &y);
    if (x != info.rect.left || y != info.rect.top) {
        if (info.kind == TopLevelKind::Popup) {
            SDL_SetWindowPosition(shown.window, info.rect.left, info.rect.top);
        } else {
            POINT to = OntoAScreen(shown);
            MoveClientTo(shown.window, to.x - shown.offsetX, to.y - shown.offsetY);
        }
    }
    if (info.topmost != old.topmost && info.kind != TopLevelKind::Popup) {
        SDL_SetWindowAlwaysOnTop(shown.window, KeptAbove(info) ? SDL_TRUE : SDL_FALSE);
        for (auto& [hwnd, owned] : shown_) {
            if (owned.info.owner == info.hwnd && owned.window &&
                owned.info.kind == TopLevelKind::Normal) {
                SDL_SetWindowAlwaysOnTop(owned.window,
                                         KeptAbove(owned.info) ? SDL_TRUE : SDL_FALSE);
            }
        }
    }
    if (!shown.mapped) {
        Map(shown);
    }
    // Only the layer's own changes are passed on: the window manager may already be ahead
    // (the user restored the icon, and the layer has not heard yet), and must not be undone.
    Uint32 state = SDL_GetWindowFlags(shown.window);
    if (info.minimized && !old.minimized && !(state & SDL_WINDOW_MINIMIZED)) {
        Minimize(shown);
    }
    if (!info.minimized && old.minimized) {
        if (state & SDL_WINDOW_MINIMIZED) {
            SDL_RestoreWindow(shown.window);
        }
        SDL_RaiseWindow(shown.window);
    }
    shown.dirty = true;
}

// Iconified only once the manager has mapped the window: it ignores the request before, and a
// request sent right after mapping can reach it before the map does (fluxbox then keeps the
// window neither shown nor as an icon its toolbar can restore).
void SdlBackend::Minimize(Shown& shown) {
    shown.minimizing = true;
    if (shown.awaitingMap) {
        shown.iconifyWhenShown = true;
        return;
    }
    SDL_MinimizeWindow(shown.window);
}

// The class icon, shown by the window manager and under the minimised window.
void SdlBackend::SetIcon(Shown& shown) {
    const std::string& name = shown.info.iconName.empty() ? programIcon_ : shown.info.iconName;
    const res::Icon* icon = name.empty() || shown.info.kind == TopLevelKind::Popup
                                ? nullptr
                                : FindIconInAnyInstance(name.c_str());
    IconImage image;
    if (!icon || !DecodeIcon(*icon, image) || image.width <= 0) {
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        image.rgba.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return;
    }
    SDL_SetWindowIcon(shown.window, surface);
    SDL_FreeSurface(surface);
    SetIconHints(shown.window, image.rgba.data(), image.width, image.height);
}

// The window surface changes with the size; the renderer is tied to it.
void SdlBackend::AttachRenderer(Shown& shown) {
    shown.painter.reset();
    if (shown.renderer) {
        SDL_DestroyRenderer(shown.renderer);
    }
    shown.renderer = nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(shown.window);
    if (surface) {
        shown.renderer = SDL_CreateSoftwareRenderer(surface);
    }
    if (shown.renderer) {
        shown.painter = std::make_unique<Painter>(shown.renderer, fonts_);
    }
    shown.dirty = true;
}

void SdlBackend::Destroy(Shown& shown) {
    shown.painter.reset();
    if (shown.renderer) {
        SDL_DestroyRenderer(shown.renderer);
    }
    if (shown.window) {
        SDL_DestroyWindow(shown.window);
    }
    shown.renderer = nullptr;
    shown.window = nullptr;
}

void SdlBackend::WindowDestroyed(HWND hwnd) {
    ownersToLookAt_.erase(hwnd);
    if (deactivateWhenIdle_ == hwnd) {
        deactivateWhenIdle_ = nullptr;
    }
    if (active_ == hwnd) {
        active_ = nullptr;
    }
    auto found = shown_.find(hwnd);
    if (found == shown_.end()) {
        return;
    }
    Destroy(found->second);
    shown_.erase(found);
}

void SdlBackend::Invalidate(HWND hwnd) {
    auto found = shown_.find(hwnd);
    if (found != shown_.end()) {
        found->second.dirty = true;
    }
}

void SdlBackend::RenderDirty() {
    for (auto& [hwnd, shown] : shown_) {
        if (!shown.dirty || !shown.mapped || !shown.painter) {
            continue;
        }
        shown.painter->Render(GetDrawList(hwnd));
        SDL_UpdateWindowSurface(shown.window);
        shown.dirty = false;
        // The start is over: an answer nobody asked for by now would be stale.
        startRead_.Cancel();
    }
}

bool SdlBackend::ReadClipboardText(std::string& text) {
    if (SDL_GetTicks64() < hungOwnerUntil_) {
        return false;
    }
    std::string utf8;
    bool timedOut = false;
    // The read begun at start serves the start's first read only; later ones ask afresh.
    bool read = startRead_.Pending() ? startRead_.Finish(utf8, kClipboardReadTimeoutMs, &timedOut)
                                     : ReadClipboardUtf8(utf8, kClipboardReadTimeoutMs, &timedOut);
    if (!read) {
        if (timedOut) {
            hungOwnerUntil_ = SDL_GetTicks64() + kHungOwnerMemoryMs;
        }
        return false;
    }
    text = Utf8ToCp1252(utf8);
    return true;
}

bool SdlBackend::WriteClipboardText(const std::string& text) {
    return PutTextOnClipboard(options_.keeperPath, Cp1252ToUtf8(text), kKeeperTimeoutMs);
}

void SdlBackend::SetCursorShape(CursorShape shape) {
    SDL_Cursor*& cursor = cursors_[shape];
    if (!cursor) {
        SDL_SystemCursor id = shape == CursorShape::Wait    ? SDL_SYSTEM_CURSOR_WAIT
                              : shape == CursorShape::IBeam ? SDL_SYSTEM_CURSOR_IBEAM
                                                            : SDL_SYSTEM_CURSOR_ARROW;
        cursor = SDL_CreateSystemCursor(id);
    }
    if (cursor) {
        SDL_SetCursor(cursor);
    }
    // A look-up runs inside one message: show the cursor now, not at the next event.
    if (!shown_.empty()) {
        FlushDisplay(shown_.begin()->second.window);
    }
}

void SdlBackend::Beep() {
    for (auto& [hwnd, shown] : shown_) {
        if (shown.window) {
            RingBell(shown.window);
            return;
        }
    }
}

bool SdlBackend::WaitForInput() {
    // The layer has taken what was fed before: a focus lost with a pop-up open is passed on.
    if (HWND lost = deactivateWhenIdle_) {
        deactivateWhenIdle_ = nullptr;
        InputActivate(lost, false);
        active_ = nullptr;
        return true;
    }
    for (;;) {
        LookAtOwners();
        RenderDirty();
        SDL_Event event;
        bool any = false, fed = false;
        while (SDL_PollEvent(&event)) {
            any = true;
            bool acts = event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN ||
                        (event.type == SDL_WINDOWEVENT &&
                         (event.window.event == SDL_WINDOWEVENT_CLOSE ||
                          event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED));
            fed = (acts && MovedUnseen()) || fed;
            fed = Handle(event) || fed;
        }
        if (fed) {
            return true;
        }
        if (any) {
            continue;  // window events only: draw what they uncovered, then wait
        }
        if (LookAtWhatWasLetGo()) {
            return true;
        }
        SDL_Window* window = AnyWindow();
        if (window) {
            bool timedOut = false;
            LookAtSizeStatesLeft();
            if (WaitForDisplay(window, AwaitingMaps() ? kMapCheckMs : -1, &timedOut)) {
                continue;
            }
            if (!timedOut) {
                EndForLostDisplay();
            }
            if (MapWhatWasLost()) {
                return true;
            }
            continue;
        }
        if (!SDL_WaitEvent(&event)) {
            return false;
        }
        if (Handle(event)) {
            return true;
        }
    }
}

bool SdlBackend::PopupShown() const {
    for (const auto& [hwnd, shown] : shown_) {
        if (shown.mapped && shown.info.kind == TopLevelKind::Popup) {
            return true;
        }
    }
    return false;
}

SDL_Window* SdlBackend::AnyWindow() const {
    for (const auto& [hwnd, shown] : shown_) {
        if (shown.window) {
            return shown.window;
        }
    }
    return nullptr;
}

Shown* SdlBackend::FindBySdlId(Uint32 id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    for (auto& [hwnd, shown] : shown_) {
        if (window && shown.window == window) {
            return &shown;
        }
    }
    return nullptr;
}

bool SdlBackend::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            return HandleWindowEvent(event.window);
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return HandleKey(event.key);
        case SDL_TEXTINPUT:
            return HandleText(event.text);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return HandleButton(event.button);
        case SDL_MOUSEMOTION:
            return HandleMotion(event.motion);
        case SDL_MOUSEWHEEL:
            return HandleWheel(event.wheel);
        default:
            return false;
    }
}

bool SdlBackend::HandleWindowEvent(const SDL_WindowEvent& event) {
    Shown* shown = FindBySdlId(event.windowID);
    if (!shown) {
        return false;
    }
    HWND hwnd = shown->info.hwnd;
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            InputSysCommand(hwnd, SC_CLOSE);
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            return HandleMinimized(*shown);
        case SDL_WINDOWEVENT_RESTORED:
            if (!shown->info.minimized) {
                return false;
            }
            InputSysCommand(hwnd, SC_RESTORE);
            return true;
        case SDL_WINDOWEVENT_HIDDEN:
            shown->unmapped = true;
            return false;
        case SDL_WINDOWEVENT_SHOWN:
            return HandleShown(*shown);
        case SDL_WINDOWEVENT_MOVED:
            // Only a shown, normal window is the user's to move: a withdrawn window reports
            // where the server parked it, an icon where the manager keeps it, a window between
            // managers where the old one's frame was.
            if (shown->info.kind == TopLevelKind::Popup || shown->info.minimized ||
                !shown->mapped || shown->unmapped) {
                return false;
            }
            return HandleMoved(*shown, POINT{event.data1, event.data2});
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            deactivateWhenIdle_ = nullptr;
            InputActivate(hwnd, true);
            active_ = hwnd;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return HandleFocusLost(hwnd);
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            KeepFixedSize(*shown);
            AttachRenderer(*shown);
            return false;
        case SDL_WINDOWEVENT_EXPOSED:
            shown->dirty = true;
            return false;
        default:
            return false;
    }
}

bool SdlBackend::HandleMinimized(Shown& shown) {
    shown.minimizing = false;
    if (shown.info.minimized) {
        return false;  // our own doing
    }
    // A manager that unmaps the window before it writes the icon state, or one letting the
    // window go on its way out: looked at again until it says which.
    shown.maybeIconified = !IconifiedByManager(shown.window);
    if (shown.maybeIconified) {
        return false;
    }
    InputSysCommand(shown.info.hwnd, SC_MINIMIZE);
    return true;
}

bool SdlBackend::HandleShown(Shown& shown) {
    shown.unmapped = false;
    shown.maybeIconified = false;
    shown.awaitingMap = false;
    if (shown.iconifyWhenShown) {
        shown.iconifyWhenShown = false;
        if (shown.info.minimized && ManagerRuns(shown.window)) {
            SDL_MinimizeWindow(shown.window);
            return false;
        }
    }
    return Reappeared(shown);
}

// An open menu or drop-down goes with the focus, as Escape would close it: the layer's menu
// loop takes keys, not activation changes. The keys are queued, the activation is not: it waits
// until they have been taken, else the list would close with the focus and the Escape after it
// cancel the dialog.
bool SdlBackend::HandleFocusLost(HWND hwnd) {
    if (PopupShown()) {
        InputKey(VK_ESCAPE, true, 0);
        InputKey(VK_ESCAPE, false, 0);
        deactivateWhenIdle_ = hwnd;
        return true;
    }
    InputActivate(hwnd, false);
    active_ = nullptr;
    return true;
}

bool SdlBackend::HandleKey(const SDL_KeyboardEvent& event) {
    bool down = event.type == SDL_KEYDOWN;
    // The server gives keys to the window with the input focus: one of ours has it, whatever
    // SDL passed on (it drops a focus that comes back at the end of a manager's grab).
    if (down && !active_) {
        for (auto& [hwnd, shown] : shown_) {
            if (shown.window && shown.mapped && shown.info.kind == TopLevelKind::Normal &&
                HasInputFocus(shown.window)) {
                InputActivate(hwnd, true);
                active_ = hwnd;
                break;
            }
        }
    }
    KeyMapping key = MapKey(event.keysym.sym, event.keysym.mod);
    if (down) {
        suppressText_ = key.shortcut;
    }
    if (key.vk == 0) {
        return false;
    }
    InputKey(key.vk, down, key.modifiers);
    return true;
}

bool SdlBackend::HandleText(const SDL_TextInputEvent& event) {
    if (suppressText_) {
        return false;
    }
    std::string typed = Utf8ToCp1252(event.text);
    for (char c : typed) {
        InputChar(static_cast<unsigned char>(c));
    }
    return !typed.empty();
}

bool SdlBackend::HandleButton(const SDL_MouseButtonEvent& event) {
    if (event.button != SDL_BUTTON_LEFT) {
        return false;
    }
    Shown* shown = FindBySdlId(event.windowID);
    if (!shown) {
        return false;
    }
    MouseAction action = event.type == SDL_MOUSEBUTTONUP ? MouseAction::Up
                         : event.clicks % 2 == 0         ? MouseAction::DoubleClick
                                                         : MouseAction::Down;
    InputMouse(shown->info.hwnd, event.x, event.y, action);
    return true;
}

// Moves matter only while the button is held (thumb dragging, list selection).
bool SdlBackend::HandleMotion(const SDL_MouseMotionEvent& event) {
    if (!(event.state & SDL_BUTTON_LMASK)) {
        return false;
    }
    Shown* shown = FindBySdlId(event.windowID);
    if (!shown) {
        return false;
    }
    InputMouse(shown->info.hwnd, event.x, event.y, MouseAction::Move);
    return true;
}

bool SdlBackend::HandleWheel(const SDL_MouseWheelEvent& event) {
    Shown* shown = FindBySdlId(event.windowID);
    if (!shown || event.y == 0) {
        return false;
    }
    int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    InputWheel(shown->info.hwnd, x, y, notches);
    return true;
}

}  // namespace

std::unique_ptr<DesktopBackend> OpenDesktopBackend(const DesktopOptions& options,
                                                   std::string* error, OpenFailure* failure) {
    auto backend = std::make_unique<SdlBackend>(options);
    OpenFailure result = backend->Open(error);
    if (failure) {
        *failure = result;
    }
    if (result != OpenFailure::None) {
        return nullptr;
    }
    return backend;
}

}  // namespace lx::desktop
