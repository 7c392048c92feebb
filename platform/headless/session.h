// A headless session: the program run over the headless backend, driven by scripted input
// and its state queried. lxdict's look-ups run the program in one; tests drive it as
// lx::test::Driver (platform/headless/testdriver.h).
//
// Two ways to use it:
//  - Program mode: Start() runs WinMain (or any body) on a program thread. The two threads take
//    turns: the program runs until its loop waits for input, then the caller runs. Every
//    input call below feeds the input and then runs the program until it is idle again, so a
//    test reads like a user's session followed by what the screen shows.
//  - In-process mode (no Start): input calls pump the queue on the caller's own thread until it
//    is empty. A modal loop with no program thread ends at once (message boxes answer IDOK).
//
// Queries never reach into a control's private state: they ask the control as the program would
// (messages), or read what the layer shows (drawing lists, top-level state).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/winapi.h"

namespace lx::headless {

struct MessageBoxRecord {
    HWND owner;
    std::string text;     // Windows-1252
    std::string caption;  // Windows-1252
    UINT type;
};

struct HelpCallRecord {
    HWND hwnd;
    std::string file;
    UINT command;
    std::string key;  // HELP_KEY's keyword, else empty
    std::uintptr_t data;
};

// How the in-process pump hands messages to the dialog manager (program mode runs the
// program's own loop). EveryDialog, the default: each dialog's messages to it, as a loop over
// several modeless dialogs would, for the layer's own tests that have no program. OneDialog:
// only the named dialog's, as WinMain passes its main dialog and nothing else; what users
// see, for tests of windows that live beside the program's dialog. Either way a dialog with
// a loop of its own (RunsItsOwnDialogLoop: the help window) is served, as under the program.
enum class DialogRouting { EveryDialog, OneDialog };

struct CursorState {
    CursorShape shape;
    int displayCount;
};

class Session {
  public:
    // Resets the whole layer (windows, classes, queue, clipboard, records) and makes
    // GetModuleFileName report modulePath and the Windows directory be windowsDir. The user's
    // data folder (where lexaro/LEXARO.CFG names the user's own dictionaries) is userDataDir,
    // else windowsDir too, so that a session never sees the dictionaries of whoever runs it.
    Session(std::string modulePath, std::string windowsDir, std::string userDataDir = "");
    ~Session();  // ends a program still running (posts WM_QUIT, then joins)
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Program mode.
    void Start();                           // WinMain(hInst, 0, "", SW_SHOWNORMAL)
    void Start(std::function<int()> body);  // any body, e.g. a DialogBox call
    bool Running() const;
    int ExitCode() const;  // valid once Running() is false
    void RunUntilIdle();   // both modes
    void SetDialogRouting(DialogRouting routing, HWND dialog = nullptr);  // in-process mode
    HINSTANCE Instance() const;  // the program's instance given to WinMain

    // Input, each followed by RunUntilIdle.
    void Key(WPARAM vk, unsigned modifiers = 0);  // down and up
    void Type(const std::string& cp1252);         // WM_CHAR per byte
    void Click(HWND hwnd);                        // centre of a window or control
    void ClickAt(HWND hwnd, int x, int y);        // client coordinates of hwnd
    void DoubleClick(HWND hwnd, int x, int y);
    void ClickScrollArrow(HWND hwnd, int bar, bool upOrLeft);  // SB_VERT or SB_HORZ
    void Wheel(HWND hwnd, int notches);
    void SysCommand(HWND topLevel, WPARAM sc);   // as the window manager's buttons send it
    void UserMove(HWND topLevel, int x, int y);  // the user dragged the window there
    void Activate(HWND topLevel, bool active);

    // Modal boxes and menus.
    bool MessageBoxOpen() const;
    MessageBoxRecord OpenMessageBox() const;
    void AnswerMessageBox(int id);  // IDOK, IDCANCEL...
    bool MenuOpen() const;
    POINT MenuPosition() const;                  // screen point where the open menu was asked for
    std::vector<std::string> MenuItems() const;  // "" for a separator
    void ChooseMenuItem(UINT id);                // 0 dismisses the menu

    // Queries.
    HWND FindTopLevel(const std::string& title) const;  // first visible one, else 0
    std::vector<HWND> TopLevels() const;                // in Z order, topmost first
    std::string Text(HWND hwnd) const;
    std::vector<std::string> Items(HWND listOrCombo) const;
    int CurSel(HWND listOrCombo) const;
    int TopIndex(HWND list) const;
    int ScrollPos(HWND hwnd, int bar) const;
    bool Visible(HWND hwnd) const;
    bool Enabled(HWND hwnd) const;
    bool Checked(HWND button) const;
    HWND Focus() const;
    HWND Active() const;
    RECT Rect(HWND hwnd) const;
    bool Topmost(HWND topLevel) const;
    bool Minimized(HWND topLevel) const;
    const DrawList& Drawing(HWND topLevel) const;

    // The clipboard as other programs see it.
    void SetClipboard(const std::string& cp1252);
    void ClearClipboard();
    bool HasClipboardText() const;
    std::string Clipboard() const;

    // What the program asked of the system.
    std::vector<MessageBoxRecord> MessageBoxes() const;  // every box shown, in order
    std::vector<HelpCallRecord> HelpCalls() const;
    std::vector<std::string> Ctl3dCalls() const;  // "Ctl3dRegister", ...
    CursorState Cursor() const;
    int MaxWaitDepth() const;  // the deepest wait-cursor nesting seen (display count)
    // Forgets the boxes and help calls seen so far (none may be open): a long run, such as
    // the fuzzer's, would otherwise grow them with every input.
    void ForgetRecords();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lx::headless
