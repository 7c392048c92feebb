// The headless session's private state, shared by its source files.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/headless/session.h"

namespace lx::headless {

struct Session::Impl {
    HINSTANCE hInst = nullptr;

    // Turn-taking: exactly one of the two threads runs at any time.
    std::mutex mutex;
    std::condition_variable cv;
    bool programTurn = false;
    bool running = false;
    bool stopping = false;
    int exitCode = 0;
    std::thread thread;

    // In-process mode's loop (SetDialogRouting).
    DialogRouting routing = DialogRouting::EveryDialog;
    HWND routedDialog = nullptr;

    bool ProgramWaits();
    void GiveTurnAndWait();
    void PumpInProcess();
};

}  // namespace lx::headless
