// libFuzzer target over the configuration's language list and dictionary buttons, from the
// program's LEXARO.CFG and the user's own: the input is the program's file, a NUL, then the
// user's (in lexaro/ of the user's data folder). Every language they give is chosen in turn on
// the main dialog, and lxdict's account of what of the user's does not fit is made.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "config/config.h"
#include "engine/engine.h"
#include "fuzz/scratch.h"
#include "platform/headless/testdriver.h"
#include "platform/resource/instance.h"
#include "resources/program_resources.h"
#include "resources/resource.h"
#include "tools/lxdict/userconfig.h"

namespace {

BOOL QuietDlgProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

struct Program {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    lx::test::Driver driver{folder.path() + "/LEXARO.EXE", folder.path()};
    Program() {
        std::filesystem::create_directories(folder.path() + "/" + kUserFolder);
        hInst = lx::RegisterInstance(&lx::res::kProgramResources);
        hMainDlg = CreateDialog(hInst, "LXMAIN", nullptr, QuietDlgProc);
        InitPaths();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program* program = new Program();
    const std::string input = lxfuzz::Text(data, size);
    const std::size_t nul = input.find('\0');
    program->folder.Write("LEXARO.CFG", input.substr(0, nul));
    program->folder.Write(std::string(kUserFolder) + "/" + kUserConfigFile,
                          nul == std::string::npos ? "" : input.substr(nul + 1));
    FindUserConfiguration();
    LoadLanguageList();
    SendDlgItemMessage(hMainDlg, IDC_LANGUAGE, CB_RESETCONTENT, 0, 0);
    FillLanguageBox();
    for (int i = 1; i < nLanguages; ++i) {
        SendDlgItemMessage(hMainDlg, IDC_LANGUAGE, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ConfigureDictionaryButtons();
    }
    lxdict::UserMisfits();
    return 0;
}
