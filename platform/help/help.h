// The help engine behind WinHelp. The layer records every call (the test driver reads the
// records) and hands it to the engine installed here; without one, a call is only recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/winapi.h"

namespace lx {

class HelpEngine {
  public:
    virtual ~HelpEngine() = default;
    virtual void Call(HWND hwnd, const char* file, UINT command, std::uintptr_t data) = 0;
};

void SetHelpEngine(HelpEngine* engine);

// An engine's window is another program's on the desktop, with a message loop of its own: its
// dialog's keys (access keys, Tab, Enter, Escape) work whatever loop the program runs, which
// passes only its own dialog through the dialog manager.
void RunsItsOwnDialogLoop(HWND dialog, bool own);

struct HelpCall {
    HWND hwnd;
    std::string file;
    UINT command;
    std::string key;  // HELP_KEY's keyword
    std::uintptr_t data;
};
const std::vector<HelpCall>& RecordedHelpCalls();
const std::vector<std::string>& RecordedCtl3dCalls();
void ClearHelpRecords();

}  // namespace lx
