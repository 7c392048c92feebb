// libFuzzer target over the configuration's language list and dictionary buttons: the input is
// a LEXARO.CFG beside the program; every language it lists is chosen in turn on the main dialog.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config.h"
#include "engine/engine.h"
#include "fuzz/scratch.h"
#include "platform/headless/testdriver.h"
#include "platform/instance.h"
#include "resources/program_resources.h"
#include "resources/resource.h"

namespace {

BOOL QuietDlgProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

struct Program {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    lx::test::Driver driver{folder.path() + "/LEXARO.EXE", folder.path()};
    Program() {
        hInst = lx::RegisterInstance(&lx::res::kProgramResources);
        hMainDlg = CreateDialog(hInst, "LXMAIN", nullptr, QuietDlgProc);
        InitPaths();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program* program = new Program();
    program->folder.Write("LEXARO.CFG", lxfuzz::Text(data, size));
    LoadLanguageList();
    SendDlgItemMessage(hMainDlg, IDC_LANGUAGE, CB_RESETCONTENT, 0, 0);
    FillLanguageBox();
    for (int i = 1; i < nLanguages; ++i) {
        SendDlgItemMessage(hMainDlg, IDC_LANGUAGE, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ConfigureDictionaryButtons();
    }
    return 0;
}
