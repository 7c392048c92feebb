// Start-up, the hidden host window and the message loop.
#include "config/config.h"
#include "engine/engine.h"
#include "resources/resource.h"
#include "shell/shell.h"

// ---------------------------------------------------------------------------------------------
// AppState: the host window.
// ---------------------------------------------------------------------------------------------
HWND hMainWnd;   // invisible top-level window that owns the dialog and does its moves
BOOL bHelpUsed;  // set by every help call; the host tells the help engine to quit at the end

namespace {

BOOL RegisterHostClass() {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = hInst;
    wc.hIcon = LoadIcon(hInst, "ICON_1");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kHostClassName;
    return RegisterClass(&wc);
}

// IDS_ERROR_WINDOW and the tidy-up of a start that cannot go on.
BOOL FailStart() {
    ShowErrorBox(IDS_ERROR_WINDOW);
    Ctl3dUnregister(hInst);
    return FALSE;
}

void OnHostDestroy(HWND hwnd) {
    if (bHelpUsed) {
        WinHelp(hwnd, szHelpPath, HELP_QUIT, 0);
    }
    PostQuitMessage(0);
}

// F1 pressed in the main dialog or any of its controls: the help's contents, as the help
// menu's first item gives them.
BOOL IsHelpKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_F1 || hMainDlg == nullptr) {
        return FALSE;
    }
    for (HWND hwnd = msg.hwnd; hwnd != nullptr; hwnd = GetParent(hwnd)) {
        if (hwnd == hMainDlg) {
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

void ResetShellState() {
    hMainWnd = nullptr;
    hMainDlg = nullptr;
    bHelpUsed = FALSE;
    hHelpMenu = nullptr;  // menus do not outlive the layer that made them
    bSearchDone = FALSE;
    for (int i = 0; i < kSlotCount; ++i) {
        ResetDictionarySlot(i);
        aSlots[i].path[0] = '\0';
    }
}

BOOL CreateMainWindows(HINSTANCE hInstance, HINSTANCE hPrevInstance) {
    ResetShellState();
    hInst = hInstance;
    Ctl3dRegister(hInst);
    Ctl3dAutoSubclass(hInst);
    InitPaths();
    if (hPrevInstance == nullptr && !RegisterHostClass()) {
        return FailStart();
    }
    LoadSettings();
    LoadLanguageList();

    hMainWnd = CreateWindow(kHostClassName, kHostTitle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                            xPos, yPos, 0, 0, nullptr, nullptr, hInst, nullptr);
    if (hMainWnd == nullptr) {
        return FailStart();
    }
    // Without its dialog the hidden host would run on with nothing to show or close it.
    if (CreateDialog(hInst, "LXMAIN", hMainWnd, MainDlgProc) == nullptr) {
        // The box comes first: the host's end posts the quit message, which would end it.
        ShowErrorBox(IDS_ERROR_WINDOW);
        HWND hHost = hMainWnd;
        hMainWnd = nullptr;
        DestroyWindow(hHost);
        Ctl3dUnregister(hInst);
        return FALSE;
    }
    return TRUE;
}

int RunMessageLoop() {
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (IsHelpKey(msg)) {
            SendMessage(hMainDlg, WM_COMMAND, IDM_HELPCONTENTS, 0);
            continue;
        }
        if (hMainDlg == nullptr || !IsDialogMessage(hMainDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
    if (!CreateMainWindows(hInstance, hPrevInstance)) {
        return 0;
    }
    int nExitCode = RunMessageLoop();
    CloseAllDictionaries();
    SaveSettings();
    Ctl3dUnregister(hInst);
    return nExitCode;
}

LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return 0;
        case WM_MOVE:
        case WM_SETFOCUS:
            if (IsWindow(hMainDlg)) {
                SendMessage(hMainDlg, message, wParam, lParam);
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            OnHostDestroy(hwnd);
            return 0;
        case WM_SYSCOLORCHANGE:
            Ctl3dColorChange();
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void CloseProgram() {
    SendMessage(hMainWnd, WM_CLOSE, 0, 0);
}
