// Registers the control classes with the window table.
#include "platform/controls/controls_internal.h"

namespace lx {

void RegisterControlClasses() {
    struct ClassSpec {
        const char* szName;
        WNDPROC lpfnProc;
        UINT style;
    };
    static const ClassSpec kClasses[] = {
        {"BUTTON", ctl::ButtonProc, CS_DBLCLKS},
        {"EDIT", ctl::EditProc, CS_DBLCLKS},
        {"LISTBOX", ctl::ListBoxProc, CS_DBLCLKS},
        {"COMBOBOX", ctl::ComboBoxProc, CS_DBLCLKS},
        {"STATIC", ctl::StaticProc, 0},
        {ctl::kComboListClass, ctl::ComboListProc, 0},
    };
    for (const ClassSpec& spec : kClasses) {
        WNDCLASS wc{};
        wc.style = spec.style;
        wc.lpfnWndProc = spec.lpfnProc;
        wc.lpszClassName = spec.szName;
        RegisterClass(&wc);
    }
}

}  // namespace lx
