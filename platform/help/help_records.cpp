// WinHelp and the three-dimensional controls library: every call is recorded, and WinHelp is
// handed to the installed help engine.
#include "platform/help/help.h"

namespace lx {
namespace {

struct HelpRecords {
    HelpEngine* engine = nullptr;
    std::vector<HelpCall> helpCalls;
    std::vector<std::string> ctl3dCalls;
};

HelpRecords& R() {
    // Never destroyed: windows left at exit are destroyed after static objects go.
    static HelpRecords& records = *new HelpRecords;
    return records;
}

BOOL RecordCtl3d(const char* name) {
    R().ctl3dCalls.emplace_back(name);
    return TRUE;
}

}  // namespace

void SetHelpEngine(HelpEngine* engine) {
    R().engine = engine;
}
const std::vector<HelpCall>& RecordedHelpCalls() {
    return R().helpCalls;
}
const std::vector<std::string>& RecordedCtl3dCalls() {
    return R().ctl3dCalls;
}

void ClearHelpRecords() {
    R().helpCalls.clear();
    R().ctl3dCalls.clear();
}

}  // namespace lx

BOOL WinHelp(HWND hwndMain, LPCSTR file, UINT command, std::uintptr_t data) {
    lx::HelpCall call{hwndMain, file ? file : "", command, "", data};
    if (command == HELP_KEY && data) {
        call.key = reinterpret_cast<const char*>(data);
    }
    lx::R().helpCalls.push_back(call);
    if (lx::R().engine) {
        lx::R().engine->Call(hwndMain, file, command, data);
    }
    return TRUE;
}

BOOL Ctl3dRegister(HINSTANCE) {
    return lx::RecordCtl3d("Ctl3dRegister");
}
BOOL Ctl3dAutoSubclass(HINSTANCE) {
    return lx::RecordCtl3d("Ctl3dAutoSubclass");
}
BOOL Ctl3dColorChange() {
    return lx::RecordCtl3d("Ctl3dColorChange");
}
BOOL Ctl3dUnregister(HINSTANCE) {
    return lx::RecordCtl3d("Ctl3dUnregister");
}
