#include "tests/support/engine_harness.h"
#include "resources/program_resources.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/resource/instance.h"
#include "platform/resource/resource_data.h"
#include "resources/resource.h"

namespace lxtest {
namespace {

// As the main dialog: the result field's updates keep the OK button's state.
BOOL TestDlgProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    // WM_COMMAND: the id in wParam, the control and the notification in lParam.
    if (message == WM_COMMAND && wParam == IDC_RESULTTEXT &&
        HIWORD(static_cast<std::uintptr_t>(lParam)) == EN_UPDATE) {
        UpdateOkButton();
        return TRUE;
    }
    return FALSE;
}

void ResetEngineState() {
    for (int i = 0; i < kSlotCount; ++i) {
        ResetDictionarySlot(i);
        aSlots[i].path[0] = '\0';
    }
    nCurrentSlot = 0;
    bSearchDone = FALSE;
    lWindowStart = 0;
    lWindowEnd = 0;
    szSearchText[0] = '\0';
    szResultText[0] = '\0';
    std::memset(aszTranslations, 0, sizeof aszTranslations);
}

}  // namespace

EngineHarness::EngineHarness() {
    ResetEngineState();
    driver_ = std::make_unique<lx::test::Driver>(dir_.path() + "/LEXARO.EXE", dir_.path());
    hInst = lx::RegisterInstance(&lx::res::kProgramResources);
    hMainDlg = CreateDialog(hInst, "LXMAIN", nullptr, TestDlgProc);
    if (hMainDlg == nullptr) {
        throw std::runtime_error("the test dialog could not be created");
    }
    driver_->RunUntilIdle();
}

EngineHarness::~EngineHarness() {
    CloseAllDictionaries();
    ResetEngineState();
    if (hMainDlg != nullptr) {
        DestroyWindow(hMainDlg);
        hMainDlg = nullptr;
    }
}

std::string EngineHarness::UseBytes(int slot, const std::string& bytes, const std::string& name) {
    const std::string p = dir_.Write(name, bytes);
    UsePath(slot, p);
    return p;
}

void EngineHarness::UsePath(int slot, const std::string& path) {
    ResetDictionarySlot(slot);
    std::snprintf(aSlots[slot].path, sizeof aSlots[slot].path, "%s", path.c_str());
}

void EngineHarness::Search(int slot, const std::string& text) {
    std::snprintf(szSearchText, sizeof szSearchText, "%s", text.c_str());
    bSearchDone = TRUE;
    SearchDictionary(slot);
    driver_->RunUntilIdle();
}

std::vector<std::string> EngineHarness::Rows() const {
    return driver_->Items(Control(IDC_HEADWORDS));
}

int EngineHarness::Selected() const {
    return driver_->CurSel(Control(IDC_HEADWORDS));
}

std::vector<std::string> EngineHarness::Translations() const {
    return driver_->Items(Control(IDC_TRANSLATIONS));
}

int EngineHarness::TranslationSelected() const {
    return driver_->CurSel(Control(IDC_TRANSLATIONS));
}

std::string EngineHarness::Result() const {
    return driver_->Text(Control(IDC_RESULTTEXT));
}

bool EngineHarness::OkEnabled() const {
    return driver_->Enabled(Control(IDOK));
}

HWND EngineHarness::Control(int id) const {
    return GetDlgItem(hMainDlg, id);
}

HWND EngineHarness::Focus() const {
    return driver_->Focus();
}

int EngineHarness::TopIndex() const {
    return driver_->TopIndex(Control(IDC_HEADWORDS));
}

std::vector<lx::test::MessageBoxRecord> EngineHarness::Boxes() const {
    return driver_->MessageBoxes();
}

unsigned char DecodeSymbol() {
    const int symbol = DecodeNextSymbol();
    return symbol < 0 ? 0x0A : static_cast<unsigned char>(symbol);
}

}  // namespace lxtest
