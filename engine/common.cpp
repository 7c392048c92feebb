// Helpers shared by the whole program: the instance and main dialog handles, the warning box
// and the wait cursor.
#include "engine/engine.h"
#include "engine/internal.h"
#include "resources/resource.h"

// ---------------------------------------------------------------------------------------------
// AppState: handles every part of the program uses.
// ---------------------------------------------------------------------------------------------
HINSTANCE hInst = nullptr;  // the instance handle given to WinMain
HWND hMainDlg = nullptr;    // the main dialog, while it exists

int ShowErrorBox(UINT id) {
    char szCaption[20];  // IDS_ERROR_CAPTION has room for 19 characters
    char szText[60];     // the message has room for 59
    szCaption[0] = '\0';
    szText[0] = '\0';
    LoadString(hInst, IDS_ERROR_CAPTION, szCaption, sizeof szCaption);
    LoadString(hInst, id, szText, sizeof szText);
    MessageBox(nullptr, szText, szCaption, MB_SYSTEMMODAL | MB_ICONEXCLAMATION);
    return 0;
}

HCURSOR BeginWait() {
    HCURSOR hPrevious = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ShowCursor(TRUE);
    return hPrevious;
}

void EndWait(HCURSOR hPrevious) {
    ShowCursor(FALSE);
    SetCursor(hPrevious);
}

void UpdateOkButton() {
    const LRESULT nLength = SendDlgItemMessage(hMainDlg, IDC_RESULTTEXT, EM_LINELENGTH, 0, 0);
    EnableWindow(GetDlgItem(hMainDlg, IDOK), nLength != 0 ? TRUE : FALSE);
}
