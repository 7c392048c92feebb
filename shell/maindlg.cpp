// The main dialog: set-up, the host's position, the commands, clipboard transfers.
#include <cstring>

#include "config/config.h"
#include "engine/engine.h"
#include "resources/resource.h"
#include "shell/shell.h"

// ---------------------------------------------------------------------------------------------
// AppState: the main dialog.
// ---------------------------------------------------------------------------------------------
HWND hHeadwordList;     // IDC_HEADWORDS
HWND hTranslationList;  // IDC_TRANSLATIONS
HWND hOkButton;         // IDOK, enabled exactly while the result field holds text
int nScrollMin;         // vertical scroll range of the still empty headword list
int nScrollMax;
WNDPROC lpfnOldListProc;  // the headword list's own procedure, called by HeadwordListProc
WORD wListExtent;         // room for about 80 average characters in both lists

namespace {

constexpr int kFieldLimit = 80;  // characters the search and result fields accept

void SetListExtent() {
    HDC hdc = GetDC(hHeadwordList);
    WORD wWidth = LOWORD(GetTextExtent(hdc, "eeeeeeeeee", 10));
    ReleaseDC(hHeadwordList, hdc);
    // In 16-bit words, as the extent has always been figured: a font whose ten "e"s are
    // wider than 819 pixels wraps round to a small extent, which only shortens the scroll.
    WORD wTimes80 = static_cast<WORD>(wWidth * 80);
    wListExtent = static_cast<WORD>(wTimes80 / 10);
    SendMessage(hHeadwordList, LB_SETHORIZONTALEXTENT, wListExtent, 0);
    SendMessage(hTranslationList, LB_SETHORIZONTALEXTENT, wListExtent, 0);
}

// The host goes at the saved position with the dialog's size, right behind the dialog.
void PlaceWindows(HWND hDlg) {
    RECT rc;
    GetWindowRect(hDlg, &rc);
    SetWindowPos(hMainWnd, hDlg, xPos, yPos, rc.right - rc.left, rc.bottom - rc.top, 0);
    SetWindowPos(hDlg, bAlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, xPos, yPos, 0, 0, SWP_NOSIZE);
}

void SetUpFields(HWND hDlg) {
    SendDlgItemMessage(hDlg, IDC_SEARCHTEXT, EM_LIMITTEXT, kFieldLimit, 0);
    SendDlgItemMessage(hDlg, IDC_RESULTTEXT, EM_LIMITTEXT, kFieldLimit, 0);
    ClipboardToSearchText();
    SetDlgItemText(hDlg, IDC_SEARCHTEXT, szSearchText);
    SendDlgItemMessage(hDlg, IDC_SEARCHTEXT, EM_SETSEL, 0, MAKELPARAM(0, 32767));
}

void SubclassHeadwordList() {
    GetScrollRange(hHeadwordList, SB_VERT, &nScrollMin, &nScrollMax);
    lpfnOldListProc = reinterpret_cast<WNDPROC>(
        SetWindowLong(hHeadwordList, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(HeadwordListProc)));
}

BOOL OnInitDialog(HWND hDlg) {
    hMainDlg = hDlg;
    hHeadwordList = GetDlgItem(hDlg, IDC_HEADWORDS);
    hTranslationList = GetDlgItem(hDlg, IDC_TRANSLATIONS);
    hOkButton = GetDlgItem(hDlg, IDOK);
    SetListExtent();
    if (bAlwaysOnTop) {
        CheckDlgButton(hDlg, IDC_ALWAYSONTOP, BST_CHECKED);
    }
    PlaceWindows(hDlg);
    SetUpFields(hDlg);
    SubclassHeadwordList();
    FillLanguageBox();
    return FALSE;
}

// The dialog follows the host, and the position saved at exit is the host's.
BOOL OnMove(HWND hDlg) {
    RECT rc;
    GetWindowRect(hMainWnd, &rc);
    xPos = static_cast<short>(rc.left);
    yPos = static_cast<short>(rc.top);
    MoveWindow(hDlg, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    return TRUE;
}

BOOL OnClose(HWND hDlg) {
    hMainDlg = nullptr;
    PostMessage(hMainWnd, WM_CLOSE, 0, 0);
    DestroyWindow(hDlg);
    return TRUE;
}

void OnOk(HWND hDlg) {
    szResultText[0] = '\0';
    // All of the field's 80 characters, and its end.
    GetDlgItemText(hDlg, IDC_RESULTTEXT, szResultText, sizeof szResultText);
    ResultToClipboard();
    CloseProgram();
}

void OnLanguageChange(HWND hDlg) {
    SendMessage(hHeadwordList, LB_RESETCONTENT, 0, 0);
    SendMessage(hTranslationList, LB_RESETCONTENT, 0, 0);
    szResultText[0] = '\0';
    SetDlgItemText(hDlg, IDC_RESULTTEXT, szResultText);
    CloseAllDictionaries();
    ConfigureDictionaryButtons();
    bSearchDone = FALSE;
}

void OnResultUpdate(HWND hDlg) {
    LRESULT nLength = SendDlgItemMessage(hDlg, IDC_RESULTTEXT, EM_LINELENGTH, 0, 0);
    BOOL bEnabled = IsWindowEnabled(hOkButton);
    if (nLength != 0 && !bEnabled) {
        EnableWindow(hOkButton, TRUE);
    } else if (nLength == 0 && bEnabled) {
        EnableWindow(hOkButton, FALSE);
    }
}

void OnHeadwordChosen() {
    LRESULT nRow = SendMessage(hHeadwordList, LB_GETCURSEL, 0, 0);
    if (nRow >= 0 && nRow < kWindowRows) {
        ShowTranslations(static_cast<int>(nRow));
    }
}

void OnTranslationChosen(HWND hDlg) {
    LRESULT nLine = SendMessage(hTranslationList, LB_GETCURSEL, 0, 0);
    if (nLine >= 0 && nLine < kMaxItems) {
        std::strcpy(szResultText, aszTranslations[nLine]);
        SetDlgItemText(hDlg, IDC_RESULTTEXT, szResultText);
    }
}

// The label above the translations names the dictionary, without its access key mark.
void ShowDictionaryLabel(HWND hDlg, int id) {
    char szLabel[kDefinitionSize];
    szLabel[0] = '\0';
    GetDlgItemText(hDlg, id, szLabel, sizeof szLabel);
    LabelWithoutAccessMark(szLabel);
    SetDlgItemText(hDlg, IDC_DICTLABEL, szLabel);
}

void OnDictionaryButton(HWND hDlg, int id) {
    bSearchDone = TRUE;
    szSearchText[0] = '\0';
    GetDlgItemText(hDlg, IDC_SEARCHTEXT, szSearchText, kTextSize - 1);
    SearchDictionary(id - IDC_DICTBUTTON1);
    ShowDictionaryLabel(hDlg, id);
}

BOOL OnCommand(HWND hDlg, int id, WORD wCode) {
    switch (id) {
        case IDOK:
            OnOk(hDlg);
            return TRUE;
        case IDCANCEL:
            CloseProgram();
            return TRUE;
        case IDC_LANGUAGE:
            if (wCode == CBN_SELCHANGE) {
                OnLanguageChange(hDlg);
            }
            return FALSE;
        case IDC_ALWAYSONTOP:
            bAlwaysOnTop = !bAlwaysOnTop;
            ApplyAlwaysOnTop();
            return TRUE;
        case IDC_RESULTTEXT:
            if (wCode != EN_UPDATE) {
                return FALSE;
            }
            OnResultUpdate(hDlg);
            return TRUE;
        case IDC_HEADWORDS:
            if (wCode != LBN_SELCHANGE) {
                return FALSE;
            }
            OnHeadwordChosen();
            return TRUE;
        case IDC_TRANSLATIONS:
            if (wCode != LBN_SELCHANGE) {
                return FALSE;
            }
            OnTranslationChosen(hDlg);
            return TRUE;
        case IDM_HELPCONTENTS:
        case IDM_HELPINTRO:
        case IDM_HELPCOMMANDS:
        case IDM_HELPUSAGE:
        case IDM_HELPMESSAGES:
        case IDM_HELPONHELP:
        case IDM_ABOUT:
            OnHelpCommand(id);
            return TRUE;
        case IDC_DICTBUTTON1:
        case IDC_DICTBUTTON2:
        case IDC_DICTBUTTON3:
        case IDC_DICTBUTTON4:
        case IDC_DICTBUTTON5:
            OnDictionaryButton(hDlg, id);
            return TRUE;
        case IDC_HELPBUTTON:
            ShowHelpMenu();
            return TRUE;
        default:
            return FALSE;
    }
}

// One line of a clipboard text of nRoom bytes, from nAt, as the search text: control characters
// such as tabs and escapes made spaces, no white space at its end, cut to the search field's
// size. Returns where the next line starts.
std::size_t CopyClipboardLine(const char* pText, std::size_t nAt, std::size_t nRoom) {
    auto bLineGoesOn = [&](std::size_t n) {
        // Never read past the block, even when the text in it lacks its NUL.
        return n < nRoom && pText[n] != '\0' && pText[n] != '\r' && pText[n] != '\n';
    };
    std::size_t nText = 0;
    for (; nText < kTextSize - 1 && bLineGoesOn(nAt); ++nAt) {
        const unsigned char c = static_cast<unsigned char>(pText[nAt]);
        szSearchText[nText++] = c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    }
    while (nText > 0 && (szSearchText[nText - 1] == ' ' || szSearchText[nText - 1] == '\xA0')) {
        --nText;
    }
    szSearchText[nText] = '\0';
    while (bLineGoesOn(nAt)) {
        ++nAt;
    }
    return nAt < nRoom && pText[nAt] != '\0' ? nAt + 1 : nRoom;
}

// The search text from a clipboard text: its first line that is not empty once trimmed. A
// selection made by a triple click, or by `echo`, ends with a line break, and some programs
// give one before it too.
void CopyClipboardText(const char* pText, std::size_t nRoom) {
    szSearchText[0] = '\0';
    for (std::size_t nAt = 0; nAt < nRoom && szSearchText[0] == '\0';) {
        nAt = CopyClipboardLine(pText, nAt, nRoom);
        TrimSearchText();
    }
}

}  // namespace

BOOL MainDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(hDlg);
        case WM_MOVE:
            return OnMove(hDlg);
        case WM_CLOSE:
            return OnClose(hDlg);
        case WM_SYSCOMMAND:
            SendMessage(hMainWnd, WM_SYSCOMMAND, wParam, lParam);
            return TRUE;
        case WM_COMMAND:
            return OnCommand(hDlg, LOWORD(wParam), HIWORD(static_cast<std::uintptr_t>(lParam)));
        case WM_DESTROY:
            // Destroyed with the host or by itself: either way there is no dialog any more.
            if (hMainDlg == hDlg) {
                hMainDlg = nullptr;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void ClipboardToSearchText() {
    szSearchText[0] = '\0';
    if (!OpenClipboard(hMainWnd)) {
        return;
    }
    if (IsClipboardFormatAvailable(CF_TEXT)) {
        HGLOBAL hText = GetClipboardData(CF_TEXT);
        const char* pText =
            hText != nullptr ? static_cast<const char*>(GlobalLock(hText)) : nullptr;
        if (pText != nullptr) {
            CopyClipboardText(pText, GlobalSize(hText));
            GlobalUnlock(hText);
        }
    }
    CloseClipboard();
}

void ResultToClipboard() {
    if (!OpenClipboard(hMainWnd)) {
        return;
    }
    std::size_t nBytes = std::strlen(szResultText) + 1;
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(nBytes));
    if (hText != nullptr) {
        char* pText = static_cast<char*>(GlobalLock(hText));
        if (pText != nullptr) {
            std::memcpy(pText, szResultText, nBytes);
            GlobalUnlock(hText);
            EmptyClipboard();
            SetClipboardData(CF_TEXT, hText);
        } else {
            GlobalFree(hText);
        }
    }
    CloseClipboard();
}

void ApplyAlwaysOnTop() {
    SetWindowPos(hMainDlg, bAlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}
