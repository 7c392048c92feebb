// The help window: a modeless dialog of the layer's own controls. The topic list (index) and
// a topic's text share one list box; buttons lead back to the list and close the window.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <iterator>

#include "platform/desktop/helpengine.h"
#include "platform/exchange/cp1252.h"
#include "platform/file/regular_file.h"
#include "platform/help/help.h"
#include "platform/resource/instance.h"
#include "platform/resource/resource_data.h"

namespace lx::help {
namespace {

enum : int { kIdContents = 10, kIdHeading = 11, kIdList = 12 };

// Help files are a few kilobytes; anything far larger is not one of ours.
constexpr std::size_t kMaxHelpFile = 1 << 20;

constexpr const char* kCaption = kHelpWindowTitle;

constexpr DWORD kTabStop = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kListStyle = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL;

const res::DialogItem kHelpItems[] = {
    {kIdContents, "BUTTON", "&Aurkibidea", 4, 4, 48, 14, kTabStop | BS_PUSHBUTTON},
    {IDOK, "BUTTON", "&Ireki", 56, 4, 48, 14, kTabStop | BS_DEFPUSHBUTTON},
    {IDCANCEL, "BUTTON", "I&txi", 168, 4, 48, 14, kTabStop | BS_PUSHBUTTON},
    {kIdHeading, "STATIC", "", 4, 22, 212, 10, kShown | SS_LEFT},
    {kIdList, "LISTBOX", "", 4, 34, 212, 132, kListStyle | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT},
};

const res::Dialog kHelpDialog = {
    "LXHELP",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    40,
    20,
    220,
    170,
    kCaption,
    8,
    "Helv",
    kHelpItems,
    std::size(kHelpItems)};

const res::Module kHelpModule = {nullptr, 0, &kHelpDialog, 1, nullptr, 0, nullptr};

// The one help window and what it shows: the state of a window system's accessory.
struct HelpState {
    HWND hwnd = nullptr;
    WNDPROC listProc = nullptr;  // the list box's own procedure, under our keys
    HINSTANCE instance = nullptr;
    HelpFile file;
    int topic = -1;  // -1: the topic list
} g;

HINSTANCE HelpInstance() {
    // The layer forgets instances on a reset (tests); register again then.
    if (!g.instance || InstanceResources(g.instance) != &kHelpModule) {
        g.instance = RegisterInstance(&kHelpModule);
    }
    return g.instance;
}

HWND List() {
    return GetDlgItem(g.hwnd, kIdList);
}

void ShowIndex(const std::string& heading) {
    g.topic = -1;
    SetDlgItemText(g.hwnd, kIdHeading, heading.c_str());
    SendMessage(List(), LB_RESETCONTENT, 0, 0);
    for (const Topic& topic : g.file.topics) {
        SendMessage(List(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(topic.title.c_str()));
    }
    SendMessage(List(), LB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(g.hwnd, IDOK), TRUE);
    SetFocus(List());
}

void ShowTopic(int index) {
    if (index < 0 || index >= static_cast<int>(g.file.topics.size())) {
        return;
    }
    g.topic = index;
    const Topic& topic = g.file.topics[static_cast<std::size_t>(index)];
    SetDlgItemText(g.hwnd, kIdHeading, topic.title.c_str());
    SendMessage(List(), LB_RESETCONTENT, 0, 0);
    for (const std::string& line : topic.lines) {
        SendMessage(List(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    EnableWindow(GetDlgItem(g.hwnd, IDOK), FALSE);
    SetFocus(List());
}

void OpenSelected() {
    if (g.topic >= 0) {
        return;
    }
    auto selected = static_cast<int>(SendMessage(List(), LB_GETCURSEL, 0, 0));
    if (selected >= 0) {
        ShowTopic(selected);
    }
}

BOOL OnCommand(int id, WORD code) {
    switch (id) {
        case kIdContents:
            ShowIndex(g.file.contentsTitle);
            return TRUE;
        case IDOK:
            OpenSelected();
            return TRUE;
        case IDCANCEL:
            DestroyWindow(g.hwnd);
            return TRUE;
        case kIdList:
            if (code == LBN_DBLCLK) {
                OpenSelected();
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// The list's own keys besides the dialog manager's: Enter opens, Backspace goes back, Escape
// closes.
LRESULT HelpListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN) {
        switch (wParam) {
            case VK_RETURN:
                OpenSelected();
                return 0;
            case VK_BACK:
                ShowIndex(g.file.contentsTitle);
                return 0;
            case VK_ESCAPE:
                DestroyWindow(g.hwnd);
                return 0;
            default:
                break;
        }
    }
    return CallWindowProc(g.listProc, hwnd, msg, wParam, lParam);
}

BOOL HelpDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            g.listProc = reinterpret_cast<WNDPROC>(SetWindowLong(
                GetDlgItem(hDlg, kIdList), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(HelpListProc)));
            RunsItsOwnDialogLoop(hDlg, true);
            return TRUE;
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam), HIWORD(static_cast<std::uintptr_t>(lParam)));
        case WM_DESTROY:
            RunsItsOwnDialogLoop(hDlg, true);
            if (g.hwnd == hDlg) {
                g.hwnd = nullptr;
            }
            return TRUE;
        default:
            return FALSE;
    }
}

std::string ProgramPath() {
    std::array<char, 260> path{};
    GetModuleFileName(nullptr, path.data(), static_cast<int>(path.size()));
    return path.data();
}

std::string Describe(ParseStatus status) {
    switch (status) {
        case ParseStatus::Empty:
            return "ez dago gairik";
        case ParseStatus::TextBeforeTopic:
            return "testua gaiaren aurretik";
        case ParseStatus::KeysBeforeTopic:
            return "gakoak gaiaren aurretik";
        case ParseStatus::BadDirective:
            return "agindu ezezaguna";
        case ParseStatus::Ok:
            break;
    }
    return "";
}

enum class ReadStatus { Ok, Missing, NotAFile, TooLarge };

// The file's text, at most kMaxHelpFile bytes. Only a regular file is read: a pipe in its place
// would keep the program waiting for ever.
ReadStatus ReadHelpText(const std::string& path, std::string& text) {
    const int fd = OpenRegularFile(Cp1252ToUtf8(path), O_RDONLY);
    if (fd < 0) {
        return errno == ENOENT || errno == EACCES || errno == ENOTDIR ? ReadStatus::Missing
                                                                      : ReadStatus::NotAFile;
    }
    text.resize(kMaxHelpFile + 1);
    std::size_t size = 0;
    ssize_t n = 0;
    while (size < text.size() && (n = ::read(fd, text.data() + size, text.size() - size)) != 0) {
        if (n < 0 && errno != EINTR) {
            break;
        }
        size += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    ::close(fd);
    text.resize(size);
    if (n < 0) {
        return ReadStatus::Missing;
    }
    return size > kMaxHelpFile ? ReadStatus::TooLarge : ReadStatus::Ok;
}

// Reads and parses the file; on failure says why in the engine's own box and returns false.
bool LoadFile(HWND owner, const std::string& file) {
    std::string path = ResolveHelpPath(file, ProgramPath());
    std::string text;
    std::string message;
    switch (ReadHelpText(path, text)) {
        case ReadStatus::Missing:
            message = "Ez dut laguntza fitxategia aurkitu:\n" + path;
            break;
        case ReadStatus::NotAFile:
            message = "Laguntza fitxategia ez da fitxategi arrunta:\n" + path;
            break;
        case ReadStatus::TooLarge:
            message = "Laguntza fitxategia handiegia da:\n" + path;
            break;
        case ReadStatus::Ok: {
            HelpFile parsed;
            ParseResult result = ParseHelpFile(text, parsed);
            if (result.status == ParseStatus::Ok) {
                g.file = std::move(parsed);
                return true;
            }
            message = "Laguntza fitxategia ez da zuzena (" + std::to_string(result.line) +
                      ". lerroa: " + Describe(result.status) + "):\n" + path;
            break;
        }
    }
    MessageBox(owner, message.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The help window belongs to the window that asked for it: it stays above that window (the
// window manager keeps a transient there) and opens over its corner rather than at the
// screen's.
constexpr int kOffsetFromCaller = 32;

bool EnsureWindow(HWND caller) {
    if (g.hwnd && IsWindow(g.hwnd)) {
        return true;
    }
    HWND owner = caller && IsWindow(caller) ? caller : nullptr;
    g.hwnd = CreateDialog(HelpInstance(), "LXHELP", owner, HelpDlgProc);
    if (!g.hwnd) {
        return false;
    }
    RECT rc;
    if (owner && GetWindowRect(owner, &rc)) {
        SetWindowPos(g.hwnd, nullptr, rc.left + kOffsetFromCaller, rc.top + kOffsetFromCaller, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return true;
}

void Show(HWND caller, const char* file, UINT command, std::uintptr_t data) {
    if (!file || !LoadFile(caller, file) || !EnsureWindow(caller)) {
        return;
    }
    if (IsIconic(g.hwnd)) {
        ShowWindow(g.hwnd, SW_RESTORE);
    }
    SetActiveWindow(g.hwnd);
    const char* key = command == HELP_KEY ? reinterpret_cast<const char*>(data) : nullptr;
    if (!key) {
        ShowIndex(g.file.contentsTitle);
        return;
    }
    int topic = FindTopicByKey(g.file, key);
    if (topic >= 0) {
        ShowTopic(topic);
    } else {
        ShowIndex(std::string("Ez dago \"") + key + "\" gakoa duen gairik");
    }
}

}  // namespace

void HelpWindowEngine::Call(HWND hwnd, const char* file, UINT command, std::uintptr_t data) {
    if (command == HELP_QUIT) {
        if (g.hwnd && IsWindow(g.hwnd)) {
            DestroyWindow(g.hwnd);
        }
        g.hwnd = nullptr;
        return;
    }
    Show(hwnd, file, command, data);
}

}  // namespace lx::help
