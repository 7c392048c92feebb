// Registers the control classes with the window table.
#include "platform/controls/controls_internal.h"

namespace lx {

void RegisterControlClasses() {
    struct ClassEntry {
        const char* szName;
        WNDPROC lpfnProc;
        UINT style;
    };
    static const ClassEntry kClasses[] = {
        {"BUTTON", ctl::ButtonProc, CS_DBLCLKS},
        {"EDIT", ctl::EditProc, CS_DBLCLKS},
        {"LISTBOX", ctl::ListBoxProc, CS_DBLCLKS},
        {"COMBOBOX", ctl::ComboBoxProc, CS_DBLCLKS},
        {"STATIC", ctl::StaticProc, 0},
        {ctl::kComboListClass, ctl::ComboListProc, 0},
    };
    for (const ClassEntry& entry : kClasses) {
        WNDCLASS wc{};
        wc.style = entry.style;
        wc.lpfnWndProc = entry.lpfnProc;
        wc.lpszClassName = entry.szName;
        RegisterClass(&wc);
    }
}

}  // namespace lx
