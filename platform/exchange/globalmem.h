// Global memory blocks as the layer's own modules see them (the clipboard keeps its text in
// them). The program itself uses only GlobalAlloc and friends.
#pragma once

#include <string>

#include "platform/winapi.h"

namespace lx {

// A new block holding `text` and a NUL; null when memory runs out.
HGLOBAL GlobalFromText(const std::string& text);
// The block's bytes up to its first NUL (or its end); false for a bad handle.
bool GlobalText(HGLOBAL hMem, std::string& text);
// Frees every block (the test driver's fresh start).
void ResetGlobalMemory();

}  // namespace lx
