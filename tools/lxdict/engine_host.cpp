// The engine on the headless layer, for the subcommands that show what the program shows.
#include "tools/lxdict/engine_host.h"
#include "resources/program_resources.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "engine/engine.h"
#include "platform/cp1252.h"
#include "platform/instance.h"
#include "resources/resource.h"
#include "tools/lxdict/examine.h"

namespace lxdict {
namespace {

BOOL HostDlgProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

bool StartEngineHost(DLGPROC dlgProc, std::string& error) {
    hInst = lx::RegisterInstance(&lx::res::kProgramResources);
    hMainDlg = CreateDialog(hInst, "LXMAIN", nullptr, dlgProc != nullptr ? dlgProc : HostDlgProc);
    if (hMainDlg == nullptr) {
        error = "the program's dialog could not be created";
        return false;
    }
    ShowWindow(hMainDlg, SW_HIDE);
    return true;
}

void StopEngineHost() {
    CloseAllDictionaries();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ResetDictionarySlot(slot);
    }
    if (hMainDlg != nullptr) {
        DestroyWindow(hMainDlg);
        hMainDlg = nullptr;
    }
}

bool SlotPathFor(const std::string& file, std::string& slotPath) {
    slotPath = lx::PathForBuffer(file, kPathSize);
    if (!slotPath.empty()) {
        return true;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    slotPath = "/proc/self/fd/" + std::to_string(fd);
    return true;
}

bool OpenInSlot0(const std::string& path, std::string& error) {
    std::string name;
    if (!SlotPathFor(path, name)) {
        error = path + ": the program cannot name this file in a dictionary slot";
        return false;
    }
    ResetDictionarySlot(0);
    std::memset(aSlots[0].path, 0, sizeof aSlots[0].path);
    std::memcpy(aSlots[0].path, name.data(), name.size());
    nCurrentSlot = 0;
    if (!OpenDictionary()) {
        error = path + ": refused by the program";
        return false;
    }
    return true;
}

std::string ShownPastTheEnd(std::int64_t fileSize, bool wholeFile) {
    const DictionarySlot& slot = aSlots[0];
    if (std::string past = IndexPastTheEnd(slot.indexOffset, slot.header.count, fileSize);
        wholeFile && !past.empty()) {
        return past;
    }
    // A row's text offset (its translations in a plain file, its entry in a coded one) at or
    // past the end: the row was read from beyond the file.
    const LRESULT nRows = SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_GETCOUNT, 0, 0);
    for (LRESULT r = 0; r < nRows && r < kWindowRows; ++r) {
        if (alRowOffset[r] < 0 || alRowOffset[r] >= fileSize) {
            return "entry " + std::to_string(lWindowStart + r) +
                   " reaches past the end of the file (" + std::to_string(fileSize) + " bytes)";
        }
    }
    // Every search reads the last entry first, and in a file cut short it is the one cut off.
    // (Whether a text that starts inside the file ends there the engine does not say: its coded
    // reader looks ahead, so meeting the end is no sign of a text cut short.)
    if (!wholeFile) {
        return "";
    }
    EntryRecord rec;
    ReadEntry(rec, slot.header.count - 1);
    if (rec.offset < 0 || rec.offset >= fileSize) {
        return "entry " + std::to_string(slot.header.count - 1) +
               ", which every look-up reads, reaches past the end of the file (" +
               std::to_string(fileSize) + " bytes)";
    }
    return "";
}

std::vector<std::string> ListRows(int controlId) {
    std::vector<std::string> rows;
    const LRESULT n = SendDlgItemMessage(hMainDlg, controlId, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        const LRESULT len =
            SendDlgItemMessage(hMainDlg, controlId, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::string text(static_cast<std::size_t>(len < 0 ? 0 : len) + 1, '\0');
        SendDlgItemMessage(hMainDlg, controlId, LB_GETTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        rows.push_back(text);
    }
    return rows;
}

std::string ControlText(int controlId) {
    char buffer[256];
    buffer[0] = '\0';
    GetDlgItemText(hMainDlg, controlId, buffer, sizeof buffer);
    return buffer;
}

}  // namespace lxdict
