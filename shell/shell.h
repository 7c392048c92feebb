// The Windows shell: start-up and the host window, the main dialog, the headword list's
// paging, the help menu and the about box.
//
// Procedural, over module-level state (AppState) defined beside each window procedure.
#pragma once

#include "platform/winapi.h"

inline constexpr char kHostClassName[] = "LEXARO";
inline constexpr char kHostTitle[] = "LEXARO";  // shown under the icon when minimised

// Start-up, host window and message loop (winmain.cpp).
extern HWND hMainWnd;   // the hidden host window behind the dialog
extern BOOL bHelpUsed;  // the help engine was called; it is told to quit at the end

// Steps of WinMain up to the main dialog: the host window and the dialog over it. False after
// IDS_ERROR_WINDOW, with nothing left open; lxdict's look-up runs the same steps.
BOOL CreateMainWindows(HINSTANCE hInstance, HINSTANCE hPrevInstance);
int RunMessageLoop();  // until WM_QUIT; returns its wParam
LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void CloseProgram();

// Main dialog (maindlg.cpp).
extern HWND hHeadwordList;
extern HWND hTranslationList;
extern HWND hOkButton;
extern int nScrollMin;  // the headword list's vertical scroll range, read once when empty
extern int nScrollMax;
extern WNDPROC lpfnOldListProc;  // the headword list's own procedure
extern WORD wListExtent;         // horizontal extent of both lists, in pixels

BOOL MainDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
void ClipboardToSearchText();
void ResultToClipboard();
void ApplyAlwaysOnTop();

// Headword list paging (listproc.cpp).
LRESULT HeadwordListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Help menu and about box (help.cpp).
extern HMENU hHelpMenu;  // made on first use, kept for the run

void ShowHelpMenu();
void OnHelpCommand(int id);  // the menu's commands 501 to 507
BOOL AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the shell's state back to a fresh start (a run of WinMain begins with it).
void ResetShellState();
