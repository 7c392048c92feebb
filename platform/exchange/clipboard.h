// The clipboard's state between OpenClipboard and CloseClipboard, beyond the public calls.
#pragma once

namespace lx {

// Closes the clipboard if it is open, dropping what was set but not yet written, and frees the
// blocks it owns (the test driver's fresh start).
void ResetClipboard();

}  // namespace lx
