// The engine on the headless layer, for the subcommands that show what the program shows.
#include "tools/lxdict/engine_host.h"
#include "resources/program_resources.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "platform/exchange/cp1252.h"
#include "platform/resource/instance.h"
#include "resources/resource.h"
#include "tools/lxdict/cli.h"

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

bool ReportReadPastEnd(const std::string& command, const std::string& file) {
    if (!DictionaryReadPastEnd(0)) {
        return false;
    }
    const std::string message = "lxdict " + command + ": " + file +
                                ": cut short: the program's reader ran past the end of the file "
                                "(`lxdict check` names the entries)\n";
    std::fputs(ForErrorTerminal(message).c_str(), stderr);
    return true;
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
