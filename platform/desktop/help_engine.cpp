// The help engine: reads our help files and drives the help window.
#include "platform/desktop/helpengine.h"

namespace lx::help {

void HelpWindowEngine::Call(HWND, const char*, UINT, std::uintptr_t) {}

}  // namespace lx::help
