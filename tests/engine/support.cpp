// Test support for the engine.
#include "tests/engine/support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/instance.h"
#include "platform/resource_data.h"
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

void PutLong(std::string& s, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) {
        s[at + static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    }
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

TempDir::TempDir() {
    char pattern[] = "/tmp/lexaro-engine-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string p = path_ + "/" + name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string ThreeEntryExample() {
    std::string s(kDictionarySignature, kSignatureSize);
    s += std::string("\0\0\0\0\3\0\0\0", 8);
    s += std::string("\x4C\0\0\0\x58\0\0\0\x68\0\0\0", 12);
    s += std::string("aita\nfather\0", 12);
    s += std::string("etxe\nhouse,home\0", 16);
    s += std::string("ur\nwater\0", 9);
    return s;
}

std::string ExampleTreeBytes() {
    return std::string("\x82\xA6\x13\x10", 4);
}

std::string ExampleEntryBytes() {
    return std::string("\xB7\x00", 2);
}

std::string MakeDictionary(std::vector<lxdict::Entry> entries, bool coded, bool digraph,
                           bool sort) {
    if (sort) {
        lxdict::SortEntries(entries, digraph);
    }
    std::string out;
    std::string error;
    if (!lxdict::EncodeDictionary(entries, coded, digraph, out, error)) {
        throw std::runtime_error(error);
    }
    return out;
}

std::string NumberedHeadword(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "hitz%04d", n);
    return buf;
}

std::vector<lxdict::Entry> NumberedEntries(int count) {
    std::vector<lxdict::Entry> entries;
    for (int n = 0; n < count; ++n) {
        char t[16];
        char u[16];
        std::snprintf(t, sizeof t, "t%04d", n);
        std::snprintf(u, sizeof u, "u%04d", n);
        entries.push_back({NumberedHeadword(n), {t, u}});
    }
    return entries;
}

void DictionaryBytes::SetLong(std::size_t at, std::int32_t value) {
    if (at + 4 > bytes_.size()) {
        throw std::out_of_range("SetLong past the end");
    }
    PutLong(bytes_, at, value);
}

std::int32_t DictionaryBytes::Long(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes_.at(at + static_cast<std::size_t>(i)));
    }
    return static_cast<std::int32_t>(v);
}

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

}  // namespace lxtest
