// The X11 CLIPBOARD for the desktop backend: read directly, written through the keeper.
#pragma once

#include <string>

namespace lx::desktop {

// Asks the CLIPBOARD owner for UTF8_STRING, else STRING (Latin-1, converted to UTF-8).
// Gives up after timeoutMs for an owner that does not answer (*timedOut tells). False: no text.
bool ReadClipboardUtf8(std::string& utf8, int timeoutMs, bool* timedOut = nullptr);

// Starts the keeper (detached, in its own session, holding none of our descriptors) with the
// text and waits up to timeoutMs until it owns the CLIPBOARD. False: it could not.
bool HandTextToKeeper(const std::string& keeperPath, const std::string& utf8, int timeoutMs);

// "lexaro-clipkeeper" in the folder of the running program file.
std::string DefaultKeeperPath();

}  // namespace lx::desktop
