// The Windows-style programming interface that the program's code is written against.
//
// Our own small layer: the names are those the program calls, the numbers are ours. Texts are
// Windows-1252 bytes, NUL-terminated, in the caller's fixed buffers; the layer converts to UTF-8
// only at its edges (display, clipboard, command line, file names).
//
// Handles are 16-bit table indices carried in a pointer-sized type, so that a window handle fits
// the low word of a WM_COMMAND lParam as the program expects.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------------------------
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using HFILE = int;  // a file descriptor; HFILE_ERROR on failure

struct HWND__;
struct HINSTANCE__;
struct HMENU__;
struct HICON__;
struct HCURSOR__;
struct HDC__;
struct HGLOBAL__;
struct HBRUSH__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMENU = HMENU__*;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HDC = HDC__*;
using HGLOBAL = HGLOBAL__*;
using HBRUSH = HBRUSH__*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr HFILE HFILE_ERROR = -1;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// OpenFile's record of the file it opened.
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    char szPathName[260];
};

inline constexpr WORD LOWORD(std::uintptr_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
inline constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
inline constexpr LPARAM MAKELONG(WORD lo, WORD hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return MAKELONG(lo, hi);
}
inline WORD HandleToWord(HWND h) {
    return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(h));
}
inline HWND WordToHandle(WORD w) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w));
}
// Resource names are texts; a numeric id travels as a small integer in the pointer.
inline LPCSTR MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCSTR p) {
    return reinterpret_cast<std::uintptr_t>(p) <= 0xFFFF;
}
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SHOWWINDOW = 0x0018,
    WM_SYSCOLORCHANGE = 0x0015,
    WM_QUERYENDSESSION = 0x0011,
    WM_ENDSESSION = 0x0016,
    WM_SETCURSOR = 0x0020,
    WM_GETDLGCODE = 0x0087,
    WM_SETFONT = 0x0030,
    WM_GETFONT = 0x0031,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_MOUSEWHEEL = 0x020A,
    WM_NEXTDLGCTL = 0x0028,
    WM_USER = 0x0400,
};

// WM_SYSCOMMAND codes (wParam).
enum : WPARAM {
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

// WM_VSCROLL / WM_HSCROLL codes (LOWORD of wParam).
enum : WORD {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
    SB_LINELEFT = SB_LINEUP,
    SB_LINERIGHT = SB_LINEDOWN,
};
// GetScrollPos / GetScrollRange bars.
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2 };

// WM_GETDLGCODE results.
enum : LRESULT {
    DLGC_WANTARROWS = 0x0001,
    DLGC_WANTTAB = 0x0002,
    DLGC_WANTALLKEYS = 0x0004,
    DLGC_HASSETSEL = 0x0008,
    DLGC_DEFPUSHBUTTON = 0x0010,
    DLGC_UNDEFPUSHBUTTON = 0x0020,
    DLGC_RADIOBUTTON = 0x0040,
    DLGC_WANTCHARS = 0x0080,
    DLGC_STATIC = 0x0100,
    DLGC_BUTTON = 0x2000,
};

// ---------------------------------------------------------------------------------------------
// Window styles
// ---------------------------------------------------------------------------------------------
enum : DWORD {
    WS_OVERLAPPED = 0x00000000u,
    WS_POPUP = 0x80000000u,
    WS_CHILD = 0x40000000u,
    WS_MINIMIZE = 0x20000000u,
    WS_VISIBLE = 0x10000000u,
    WS_DISABLED = 0x08000000u,
    WS_BORDER = 0x00800000u,
    WS_DLGFRAME = 0x00400000u,
    WS_CAPTION = 0x00C00000u,
    WS_VSCROLL = 0x00200000u,
    WS_HSCROLL = 0x00100000u,
    WS_SYSMENU = 0x00080000u,
    WS_THICKFRAME = 0x00040000u,
    WS_GROUP = 0x00020000u,
    WS_TABSTOP = 0x00010000u,
    WS_MINIMIZEBOX = 0x00020000u,  // shares its bit with WS_GROUP, as on top-level windows only
    WS_MAXIMIZEBOX = 0x00010000u,
};
// Dialog styles.
enum : DWORD {
    DS_MODALFRAME = 0x0080u,
    DS_SYSMODAL = 0x0002u,
    DS_SETFONT = 0x0040u,
};
// Class styles.
enum : UINT { CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008 };

// Button styles.
enum : DWORD {
    BS_PUSHBUTTON = 0x0000u,
    BS_DEFPUSHBUTTON = 0x0001u,
    BS_CHECKBOX = 0x0002u,
    BS_AUTOCHECKBOX = 0x0003u,
    BS_GROUPBOX = 0x0007u,
    BS_TYPEMASK = 0x000Fu,
};
// Edit styles.
enum : DWORD {
    ES_LEFT = 0x0000u,
    ES_CENTER = 0x0001u,
    ES_AUTOHSCROLL = 0x0080u,
};
// Static styles.
enum : DWORD {
    SS_LEFT = 0x0000u,
    SS_CENTER = 0x0001u,
    SS_RIGHT = 0x0002u,
    SS_ICON = 0x0003u,
    SS_TYPEMASK = 0x000Fu,
};
// List box styles.
enum : DWORD {
    LBS_NOTIFY = 0x0001u,
    LBS_SORT = 0x0002u,
    LBS_NOINTEGRALHEIGHT = 0x0100u,
    LBS_DISABLENOSCROLL = 0x1000u,
};
// Combo box styles.
enum : DWORD {
    CBS_SIMPLE = 0x0001u,
    CBS_DROPDOWN = 0x0002u,
    CBS_DROPDOWNLIST = 0x0003u,
    CBS_TYPEMASK = 0x0003u,
    CBS_SORT = 0x0100u,
};

// ---------------------------------------------------------------------------------------------
// Control messages and notifications
// ---------------------------------------------------------------------------------------------
enum : UINT {
    // edit
    EM_GETSEL = WM_USER + 0,
    EM_SETSEL = WM_USER + 1,
    EM_LINELENGTH = WM_USER + 17,
    EM_LIMITTEXT = WM_USER + 21,
    EM_REPLACESEL = WM_USER + 18,
    // list box
    LB_ADDSTRING = WM_USER + 100,
    LB_INSERTSTRING = WM_USER + 101,
    LB_DELETESTRING = WM_USER + 102,
    LB_RESETCONTENT = WM_USER + 104,
    LB_SETCURSEL = WM_USER + 106,
    LB_GETCURSEL = WM_USER + 108,
    LB_GETTEXT = WM_USER + 109,
    LB_GETTEXTLEN = WM_USER + 110,
    LB_GETCOUNT = WM_USER + 111,
    LB_GETTOPINDEX = WM_USER + 114,
    LB_SETTOPINDEX = WM_USER + 124,
    LB_GETHORIZONTALEXTENT = WM_USER + 125,
    LB_SETHORIZONTALEXTENT = WM_USER + 126,
    LB_GETITEMHEIGHT = WM_USER + 127,
    // combo box
    CB_ADDSTRING = WM_USER + 200,
    CB_DELETESTRING = WM_USER + 201,
    CB_GETCOUNT = WM_USER + 203,
    CB_GETCURSEL = WM_USER + 204,
    CB_GETLBTEXT = WM_USER + 205,
    CB_GETLBTEXTLEN = WM_USER + 206,
    CB_RESETCONTENT = WM_USER + 208,
    CB_SETCURSEL = WM_USER + 211,
    CB_SELECTSTRING = WM_USER + 212,
    CB_FINDSTRING = WM_USER + 213,
    CB_SHOWDROPDOWN = WM_USER + 214,
    CB_GETDROPPEDSTATE = WM_USER + 215,
    // button
    BM_GETCHECK = WM_USER + 300,
    BM_SETCHECK = WM_USER + 301,
    BM_GETSTATE = WM_USER + 302,
    BM_SETSTATE = WM_USER + 303,
    BM_SETSTYLE = WM_USER + 304,
    BM_CLICK = WM_USER + 305,
    // static
    STM_SETICON = WM_USER + 400,
    STM_GETICON = WM_USER + 401,
    // dialog
    DM_GETDEFID = WM_USER + 500,
    DM_SETDEFID = WM_USER + 501,
};

inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

// Notification codes (HIWORD of a WM_COMMAND lParam).
enum : WORD {
    BN_CLICKED = 0,
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    EN_UPDATE = 0x0400,
    EN_MAXTEXT = 0x0501,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    LBN_SETFOCUS = 4,
    LBN_KILLFOCUS = 5,
    CBN_SELCHANGE = 1,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
};

// Standard dialog ids.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// ---------------------------------------------------------------------------------------------
// Keys (virtual-key codes in WM_KEYDOWN's wParam)
// ---------------------------------------------------------------------------------------------
enum : WPARAM {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,  // Alt
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,  // Page Up
    VK_NEXT = 0x22,   // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F4 = 0x73,
};
// Letters and digits use their capital ASCII codes ('A'..'Z', '0'..'9').

// GetKeyState: the layer's own record of the modifier keys as the input said.
short GetKeyState(int vk);

// ---------------------------------------------------------------------------------------------
// ShowWindow, SetWindowPos, GetWindowLong
// ---------------------------------------------------------------------------------------------
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};
enum : UINT {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008,
    SWP_NOACTIVATE = 0x0010,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
};
inline HWND const HWND_TOP = reinterpret_cast<HWND>(static_cast<std::intptr_t>(0));
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<std::intptr_t>(1));
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

enum : int { GWL_WNDPROC = -4, GWL_ID = -12, GWL_STYLE = -16, GWL_USERDATA = -21 };

// ---------------------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------------------
BOOL RegisterClass(const WNDCLASS* wc);  // returns FALSE when the name is taken
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU hMenu, HINSTANCE hInstance, void* lpParam);
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL ShowWindow(HWND hwnd, int cmd);  // returns whether it was visible before
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL bRepaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rc);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rc);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);  // returns the window that had the focus
HWND GetFocus();
HWND SetCapture(HWND hwnd);  // mouse input goes to hwnd until released
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a pop-up
HWND GetWindowOwner(HWND hwnd);
// Wide enough for a window procedure, so that SetWindowLong(GWL_WNDPROC) subclasses directly.
LONG_PTR GetWindowLong(HWND hwnd, int index);
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);  // returns the old value
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int room);
int GetWindowTextLength(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const RECT* lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hwnd);

// ---------------------------------------------------------------------------------------------
// Messages and the loop
// ---------------------------------------------------------------------------------------------
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT remove);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int code);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// ---------------------------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------------------------
HWND CreateDialog(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc);
int DialogBox(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc);
BOOL EndDialog(HWND hDlg, int result);
BOOL IsDialogMessage(HWND hDlg, MSG* msg);
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND hDlg, int id);
BOOL SetDlgItemText(HWND hDlg, int id, LPCSTR text);
UINT GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int room);
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND hDlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND hDlg, int id);
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL previous);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL previous);
BOOL MapDialogRect(HWND hDlg, RECT* rc);

// ---------------------------------------------------------------------------------------------
// Scroll bars
// ---------------------------------------------------------------------------------------------
int GetScrollPos(HWND hwnd, int bar);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL bRedraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL bRedraw);

// ---------------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------------
enum : UINT { MF_STRING = 0x0000, MF_GRAYED = 0x0001, MF_SEPARATOR = 0x0800 };
enum : UINT { TPM_LEFTALIGN = 0x0000, TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002 };
HMENU CreatePopupMenu();
BOOL AppendMenu(HMENU hMenu, UINT flags, UINT id, LPCSTR text);
BOOL DestroyMenu(HMENU hMenu);
// Runs the menu's own loop; the chosen command arrives at hwnd as WM_COMMAND (posted).
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hwnd,
                    const RECT* prcRect);

// ---------------------------------------------------------------------------------------------
// Message boxes, cursors, icons, drawing contexts
// ---------------------------------------------------------------------------------------------
enum : UINT {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_YESNO = 0x0004,
    MB_ICONHAND = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONASTERISK = 0x0040,
    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
};
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void MessageBeep(UINT uType);

// Standard cursors and icons, passed with a null instance.
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline LPCSTR const IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR name);
HCURSOR SetCursor(HCURSOR hCursor);  // returns the previous cursor
HCURSOR GetCursor();
int ShowCursor(BOOL show);  // returns the new display count
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);

enum : int { COLOR_WINDOW = 5, COLOR_BTNFACE = 15 };
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// The Win16 form: width in the low word, height in the high word.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);

// ---------------------------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------------------------
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int nBufferMax);

// ---------------------------------------------------------------------------------------------
// Clipboard and global memory
// ---------------------------------------------------------------------------------------------
enum : UINT { CF_TEXT = 1 };
enum : UINT { GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040 };
BOOL OpenClipboard(HWND hwnd);
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
HGLOBAL GetClipboardData(UINT format);                // owned by the clipboard
HGLOBAL SetClipboardData(UINT format, HGLOBAL hMem);  // the clipboard takes hMem
BOOL CloseClipboard();
HGLOBAL GlobalAlloc(UINT uFlags, DWORD dwBytes);
void* GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
HGLOBAL GlobalFree(HGLOBAL hMem);  // returns 0 on success
DWORD GlobalSize(HGLOBAL hMem);

// ---------------------------------------------------------------------------------------------
// Profile (INI) files
// ---------------------------------------------------------------------------------------------
// A file name without a folder lives in the layer's Windows directory ($XDG_CONFIG_HOME, else
// ~/.config); section and key names match ignoring case.
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName);
int GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                            LPSTR lpReturnedString, int nSize, LPCSTR lpFileName);
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName);
// Ours: a batch of calls on one profile. The file is read once at the start, the calls in
// between read and change that copy, and the end applies every change to the file as it is then
// in one replace, while other writers of its folder wait. A file over kMaxProfileBytes is
// neither read nor replaced. One batch at a time; FALSE when one is already open. The start of a
// batch clears away what a writer killed before its rename left beside the file.
inline constexpr long kMaxProfileBytes = 1L << 20;
BOOL BeginProfileBatch(LPCSTR lpFileName);
BOOL EndProfileBatch();  // FALSE when the changes could not be saved (the file is then as it was)
UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize);

// ---------------------------------------------------------------------------------------------
// Files and the module
// ---------------------------------------------------------------------------------------------
enum : UINT { OF_READ = 0x0000, OF_WRITE = 0x0001, OF_READWRITE = 0x0002, OF_EXIST = 0x4000 };
HFILE OpenFile(LPCSTR lpFileName, OFSTRUCT* lpReOpenBuff, UINT uStyle);
// Low-level file access: a read returns the bytes read (0 at the end, -1 on error).
LONG _lread(HFILE hFile, void* lpBuffer, UINT uBytes);
LONG _llseek(HFILE hFile, LONG lOffset, int nOrigin);  // nOrigin 0 = from the start, 1, 2
HFILE _lclose(HFILE hFile);
// Ours: the bytes of a file opened for reading, straight from the layer's memory map of it:
// null until the handle has been read often enough to be mapped (and for a file that cannot
// be). *lpSize gets how many bytes the view holds, the file's size when it was mapped; the
// view stays valid until the handle is closed. Where the file is cut short later, the view's
// pages past the new end read as zeros instead of ending the process.
const BYTE* _lview(HFILE hFile, LONG* lpSize);
int GetModuleFileName(HINSTANCE hInstance, LPSTR lpFilename, int nSize);

// ---------------------------------------------------------------------------------------------
// Help engine and three-dimensional controls
// ---------------------------------------------------------------------------------------------
enum : UINT { HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_INDEX = 0x0003, HELP_KEY = 0x0101 };
BOOL WinHelp(HWND hwndMain, LPCSTR file, UINT command, std::uintptr_t data);
BOOL Ctl3dRegister(HINSTANCE hInstance);
BOOL Ctl3dAutoSubclass(HINSTANCE hInstance);
BOOL Ctl3dColorChange();
BOOL Ctl3dUnregister(HINSTANCE hInstance);

// ---------------------------------------------------------------------------------------------
// The program's entry, provided by the program and called by the layer's main().
// ---------------------------------------------------------------------------------------------
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
