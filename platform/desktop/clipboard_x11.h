// The X11 CLIPBOARD for the desktop backend: read directly, written through the keeper.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lx::desktop {

// A CLIPBOARD read in two halves: Begin asks the owner for UTF8_STRING on a connection of its
// own and returns at once; Finish takes the answer (asking for STRING when UTF8_STRING is
// refused) and closes the connection. Until then the connection also gives the display's
// resource text.
class ClipboardRead {
  public:
    ClipboardRead();
    ~ClipboardRead();
    ClipboardRead(const ClipboardRead&) = delete;
    ClipboardRead& operator=(const ClipboardRead&) = delete;

    // False when no display can be opened.
    bool Begin();
    // Begun and not yet finished or cancelled.
    bool Pending() const;
    // The display's resource database (RESOURCE_MANAGER) text while pending; empty when none.
    std::string_view Resources() const;
    // Waits for the owner up to timeoutMs from now (*timedOut tells when it did not answer).
    // False: no text.
    bool Finish(std::string& utf8, int timeoutMs, bool* timedOut = nullptr);
    // Closes the connection without the answer.
    void Cancel();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Asks the CLIPBOARD owner for UTF8_STRING, else STRING (Latin-1, converted to UTF-8).
// Gives up after timeoutMs for an owner that does not answer (*timedOut tells). False: no text.
bool ReadClipboardUtf8(std::string& utf8, int timeoutMs, bool* timedOut = nullptr);

// The clipboard keeper is the program itself, started again with this one argument.
inline constexpr const char* kKeeperArgument = "--lexaro-clipboard-keeper";
bool IsClipboardKeeperCall(int argc, char** argv);
// The keeper's whole run (see clipkeeper.cpp); its exit code.
int RunClipboardKeeper();

// How long a program whose keeper failed keeps serving its text before it exits.
inline constexpr int kOwnClipboardMs = 10000;
// Serves the text the program owns itself (when its keeper failed) until another program
// takes the clipboard or forMs have passed; returns at once when there is none.
void ServeOwnClipboard(int forMs);

// Starts the keeper (keeperPath run with kKeeperArgument, detached, in its own session,
// holding none of our descriptors) with the text and waits up to timeoutMs until it owns the
// CLIPBOARD. False: it could not.
bool HandTextToKeeper(const std::string& keeperPath, const std::string& utf8, int timeoutMs);

// The running program's own file, to start again as the keeper: /proc/self/exe, which stays
// the same program even when its file has been replaced since; else its module path.
std::string DefaultKeeperPath();

// The program itself owns the CLIPBOARD with the text, on a connection of its own, and serves
// it from ServeOwnClipboard. False: it could not take the clipboard.
bool OwnClipboardText(const std::string& utf8);

// Through the keeper; when the keeper fails, the program keeps the text itself (and says so on
// standard error). False, with a message, when neither could take the clipboard.
bool PutTextOnClipboard(const std::string& keeperPath, const std::string& utf8, int timeoutMs);

}  // namespace lx::desktop
