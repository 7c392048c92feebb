// The constant names a script may use in styles and in the version resource. The style values
// are the layer's own (platform/winapi.h), so a script and the layer can never disagree.
#include <array>

#include "platform/winapi.h"
#include "resources/rc/rc.h"

namespace lxrc {
namespace {

struct NamedValue {
    std::string_view name;
    std::uint32_t value;
};

constexpr std::array kNames = {
    // window styles
    NamedValue{"WS_OVERLAPPED", WS_OVERLAPPED},
    NamedValue{"WS_POPUP", WS_POPUP},
    NamedValue{"WS_CHILD", WS_CHILD},
    NamedValue{"WS_MINIMIZE", WS_MINIMIZE},
    NamedValue{"WS_VISIBLE", WS_VISIBLE},
    NamedValue{"WS_DISABLED", WS_DISABLED},
    NamedValue{"WS_BORDER", WS_BORDER},
    NamedValue{"WS_DLGFRAME", WS_DLGFRAME},
    NamedValue{"WS_CAPTION", WS_CAPTION},
    NamedValue{"WS_VSCROLL", WS_VSCROLL},
    NamedValue{"WS_HSCROLL", WS_HSCROLL},
    NamedValue{"WS_SYSMENU", WS_SYSMENU},
    NamedValue{"WS_THICKFRAME", WS_THICKFRAME},
    NamedValue{"WS_GROUP", WS_GROUP},
    NamedValue{"WS_TABSTOP", WS_TABSTOP},
    NamedValue{"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
    NamedValue{"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
    // dialog styles
    NamedValue{"DS_MODALFRAME", DS_MODALFRAME},
    NamedValue{"DS_SYSMODAL", DS_SYSMODAL},
    NamedValue{"DS_SETFONT", DS_SETFONT},
    // button styles
    NamedValue{"BS_PUSHBUTTON", BS_PUSHBUTTON},
    NamedValue{"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    NamedValue{"BS_CHECKBOX", BS_CHECKBOX},
    NamedValue{"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
    NamedValue{"BS_GROUPBOX", BS_GROUPBOX},
    NamedValue{"BS_TYPEMASK", BS_TYPEMASK},
    // edit styles
    NamedValue{"ES_LEFT", ES_LEFT},
    NamedValue{"ES_CENTER", ES_CENTER},
    NamedValue{"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    // static styles
    NamedValue{"SS_LEFT", SS_LEFT},
    NamedValue{"SS_CENTER", SS_CENTER},
    NamedValue{"SS_RIGHT", SS_RIGHT},
    NamedValue{"SS_ICON", SS_ICON},
    NamedValue{"SS_TYPEMASK", SS_TYPEMASK},
    // list box styles
    NamedValue{"LBS_NOTIFY", LBS_NOTIFY},
    NamedValue{"LBS_SORT", LBS_SORT},
    NamedValue{"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
    NamedValue{"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL},
    // combo box styles
    NamedValue{"CBS_SIMPLE", CBS_SIMPLE},
    NamedValue{"CBS_DROPDOWN", CBS_DROPDOWN},
    NamedValue{"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    NamedValue{"CBS_TYPEMASK", CBS_TYPEMASK},
    NamedValue{"CBS_SORT", CBS_SORT},
    // standard dialog ids
    NamedValue{"IDOK", IDOK},
    NamedValue{"IDCANCEL", IDCANCEL},
    // version resource: file flags, operating system, file type (the format's own numbers)
    NamedValue{"VS_FF_DEBUG", 0x01},
    NamedValue{"VS_FF_PRERELEASE", 0x02},
    NamedValue{"VS_FF_PATCHED", 0x04},
    NamedValue{"VS_FF_PRIVATEBUILD", 0x08},
    NamedValue{"VS_FF_INFOINFERRED", 0x10},
    NamedValue{"VS_FF_SPECIALBUILD", 0x20},
    NamedValue{"VS_FFI_FILEFLAGSMASK", 0x3F},
    NamedValue{"VOS_UNKNOWN", 0x00000000},
    NamedValue{"VOS_DOS", 0x00010000},
    NamedValue{"VOS__WINDOWS16", 0x00000001},
    NamedValue{"VOS_DOS_WINDOWS16", 0x00010001},
    NamedValue{"VFT_UNKNOWN", 0x0},
    NamedValue{"VFT_APP", 0x1},
    NamedValue{"VFT_DLL", 0x2},
    NamedValue{"VFT2_UNKNOWN", 0x0},
};

}  // namespace

std::optional<std::uint32_t> NamedConstant(std::string_view name) {
    for (const NamedValue& entry : kNames) {
        if (entry.name == name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

}  // namespace lxrc
