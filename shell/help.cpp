// The help menu behind "&Laguntza" and the about box.
#include "config/config.h"
#include "engine/engine.h"
#include "resources/resource.h"
#include "shell/shell.h"

// ---------------------------------------------------------------------------------------------
// AppState: the help menu.
// ---------------------------------------------------------------------------------------------
HMENU hHelpMenu;  // the pop-up menu, built on first use and kept for the rest of the run

namespace {

constexpr char kHelpEngineFile[] = "WINHELP.HLP";

constexpr int kMenuItemSize = 30;  // a help menu item's text, with room to spare

BOOL BuildHelpMenu() {
    hHelpMenu = CreatePopupMenu();
    if (hHelpMenu == nullptr) {
        return FALSE;
    }
    for (UINT i = IDS_MENU_FIRST; i <= IDS_MENU_LAST; ++i) {
        char szItem[kMenuItemSize];
        szItem[0] = '\0';
        LoadString(hInst, i, szItem, sizeof szItem);
        if (i == IDS_MENU_LAST) {
            AppendMenu(hHelpMenu, MF_SEPARATOR, 0, nullptr);
        }
        AppendMenu(hHelpMenu, MF_STRING, IDM_HELPCONTENTS - 1 + i, szItem);
    }
    return TRUE;
}

void HelpByKey(const char* szKey) {
    WinHelp(hMainDlg, szHelpPath, HELP_KEY, reinterpret_cast<std::uintptr_t>(szKey));
}

void ShowAboutBox() {
    HWND hActive = GetActiveWindow();
    DialogBox(hInst, "LXABOUT", hMainDlg, AboutDlgProc);
    SetActiveWindow(hActive);
}

}  // namespace

void ShowHelpMenu() {
    if (hHelpMenu == nullptr && !BuildHelpMenu()) {
        return;
    }
    RECT rc;
    GetWindowRect(hMainWnd, &rc);
    int x = rc.left + (rc.right - rc.left) * 3 / 6;
    int y = rc.top + (rc.bottom - rc.top) * 3 / 6;
    TrackPopupMenu(hHelpMenu, TPM_LEFTBUTTON, x, y, 0, hMainDlg, nullptr);
}

void OnHelpCommand(int id) {
    switch (id) {
        case IDM_HELPCONTENTS:
            WinHelp(hMainDlg, szHelpPath, HELP_INDEX, 0);
            break;
        case IDM_HELPINTRO:
            HelpByKey(szHelpKeyIntro);
            break;
        case IDM_HELPCOMMANDS:
            HelpByKey(szHelpKeyCommands);
            break;
        case IDM_HELPUSAGE:
            HelpByKey(szHelpKeyUsage);
            break;
        case IDM_HELPMESSAGES:
            HelpByKey(szHelpKeyMessages);
            break;
        case IDM_HELPONHELP:
            WinHelp(hMainDlg, kHelpEngineFile, HELP_INDEX, 0);
            break;
        case IDM_ABOUT:
            ShowAboutBox();
            return;
        default:
            return;
    }
    bHelpUsed = TRUE;
}

BOOL AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                EndDialog(hDlg, 1);
                return TRUE;
            }
            return FALSE;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                EndDialog(hDlg, 1);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}
