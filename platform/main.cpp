// The program's entry: picks the desktop backend and the help engine, then runs WinMain; started
// again with the keeper's argument, it is the clipboard keeper instead.
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/desktop/clipboard_x11.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/helpengine.h"
#include "platform/help/help.h"
#include "platform/resource/instance.h"
#include "platform/resource/resource_data.h"
#include "platform/winapi.h"

namespace {

// The command line as the program would get it; the program ignores it, so no conversion.
std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (lx::desktop::IsClipboardKeeperCall(argc, argv)) {
        return lx::desktop::RunClipboardKeeper();
    }
    std::string error;
    lx::desktop::OpenFailure failure = lx::desktop::OpenFailure::None;
    std::unique_ptr<lx::desktop::DesktopBackend> backend =
        lx::desktop::OpenDesktopBackend({{}, 0, lx::res::ProgramResources()}, &error, &failure);
    if (failure == lx::desktop::OpenFailure::NoDisplay) {
        std::fputs("\tWindows-en erabili behar da programa hau.\n", stdout);
        std::fflush(stdout);
        // Why, for the user who expected a window: no DISPLAY, no server, a refused connection.
        std::fprintf(stderr, "LEXARO: %s\n", error.c_str());
        return 1;
    }
    if (!backend) {
        // A display without fonts is a broken installation, not a start outside the desktop.
        std::fprintf(stderr, "LEXARO: %s\n", error.c_str());
        return 1;
    }
    lx::SetBackend(backend.get());
    static lx::help::HelpWindowEngine helpEngine;
    lx::SetHelpEngine(&helpEngine);

    HINSTANCE hInst = lx::RegisterInstance(lx::res::ProgramResources());
    std::string cmdLine = JoinArguments(argc, argv);
    int exitCode = WinMain(hInst, nullptr, cmdLine.data(), SW_SHOWNORMAL);

    lx::SetHelpEngine(nullptr);
    // The layer goes back to its headless backend before ours goes away.
    lx::SetBackend(nullptr);
    backend->Close();
    std::fflush(stdout);
    // Only when the keeper could not take the text that "Bai" put on the clipboard.
    lx::desktop::ServeOwnClipboard(lx::desktop::kOwnClipboardMs);
    return exitCode;
}
