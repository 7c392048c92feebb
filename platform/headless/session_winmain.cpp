// Session::Start() without a body runs the program's WinMain. It lives in its own file so that
// tests of the layer alone, which never call it, link without a program.
#include "platform/headless/session_impl.h"

namespace lx::headless {

void Session::Start() {
    HINSTANCE hInst = impl_->hInst;
    Start([hInst] {
        static char empty[1] = "";
        return WinMain(hInst, nullptr, empty, SW_SHOWNORMAL);
    });
}

}  // namespace lx::headless
