// The language list of the configuration file and each language's dictionary buttons.
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "engine/engine.h"
#include "resources/resource.h"

// ---------------------------------------------------------------------------------------------
// AppState: the languages offered.
// ---------------------------------------------------------------------------------------------
char aszLanguages[kMaxLanguages][kNameSize];  // names in the order of the configuration file
int nLanguages;                               // how many of aszLanguages are in use

namespace {

// The configuration's language list: 79 characters, room for four names of 19 and commas.
constexpr int kLanguageListSize = 80;

bool IsSeparator(char ch) {
    return ch == ',' || ch == ' ';
}

// A button definition: its label and, after one separator, its extension.
struct ButtonDefinition {
    char szLabel[kDefinitionSize];
    const char* pszExtension;  // points into the definition; null without a separator
};

// Splits at the first separator after the first word; false when there is no first word.
bool SplitDefinition(const char* szDefinition, ButtonDefinition& def) {
    const char* p = szDefinition;
    while (IsSeparator(*p)) {
        ++p;
    }
    if (*p == '\0') {
        return false;
    }
    while (*p != '\0' && !IsSeparator(*p)) {
        ++p;
    }
    std::size_t nLabel = static_cast<std::size_t>(p - szDefinition);
    std::memcpy(def.szLabel, szDefinition, nLabel);
    def.szLabel[nLabel] = '\0';
    def.pszExtension = *p == '\0' ? nullptr : p + 1;
    return true;
}

// An extension names a file beside the program, never one elsewhere: a path separator in it
// would reach through a folder called LEXARO.<something> to any file.
bool IsPlainExtension(const char* pszExtension) {
    return pszExtension != nullptr && *pszExtension != '\0' &&
           std::strpbrk(pszExtension, "/\\") == nullptr;
}

// The analyser that the configuration names for the dictionary with this extension, into
// szPath (kPathSize bytes); empty for none.
void ReadAnalyserPath(const char* pszExtension, char* szPath) {
    char szName[kPathSize] = "";
    szPath[0] = '\0';
    if (pszExtension != nullptr && *pszExtension != '\0') {
        GetPrivateProfileString(kAnalyserSection, pszExtension, "", szName, sizeof szName,
                                szConfigPath);
    }
    if (szName[0] != '\0') {
        ProgramFolderPath(szPath, szName);
    }
}

void ConfigureButton(int i) {
    HWND hButton = GetDlgItem(hMainDlg, IDC_DICTBUTTON1 + i);
    char szLabel[kDefinitionSize];
    char szPath[kPathSize];
    char szAnalyser[kPathSize];
    if (!ReadButtonDefinition(szLanguage, i, szLabel, szPath, szAnalyser)) {
        ShowWindow(hButton, SW_HIDE);
        aSlots[i].path[0] = '\0';
        SetSlotAnalyser(i, "");
        return;
    }
    ShowWindow(hButton, SW_SHOWNOACTIVATE);
    SetWindowText(hButton, szLabel);
    SetSlotAnalyser(i, szAnalyser);
    if (szPath[0] != '\0') {
        std::memcpy(aSlots[i].path, szPath, sizeof szPath);
        EnableWindow(hButton, TRUE);
    } else {
        EnableWindow(hButton, FALSE);
    }
}

}  // namespace

BOOL ReadButtonDefinition(const char* szLang, int i, char* szLabel, char* szPath,
                          char* szAnalyser) {
    char szKey[12];
    char szDefinition[kDefinitionSize];
    std::snprintf(szKey, sizeof szKey, "%d", i + 1);
    GetPrivateProfileString(szLang, szKey, "", szDefinition, sizeof szDefinition, szConfigPath);
    szPath[0] = '\0';
    szAnalyser[0] = '\0';
    ButtonDefinition def;
    if (!SplitDefinition(szDefinition, def)) {
        return FALSE;
    }
    std::memcpy(szLabel, def.szLabel, sizeof def.szLabel);
    ReadAnalyserPath(def.pszExtension, szAnalyser);
    if (IsPlainExtension(def.pszExtension)) {
        ReplaceExtension(szPath, szHelpPath, def.pszExtension);
    }
    return TRUE;
}

void LabelWithoutAccessMark(char* szLabel) {
    char* pAmp = std::strchr(szLabel, '&');
    if (pAmp != nullptr) {
        std::memmove(pAmp, pAmp + 1, std::strlen(pAmp + 1) + 1);
    }
}

void LoadLanguageList() {
    char szList[kLanguageListSize];
    GetPrivateProfileString(szSection, szKeyLanguages, "", szList, sizeof szList, szConfigPath);
    nLanguages = 0;
    const char* p = szList;
    while (nLanguages < kMaxLanguages) {
        while (IsSeparator(*p)) {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        const char* pStart = p;
        while (*p != '\0' && !IsSeparator(*p)) {
            ++p;
        }
        // The combo box gives a name back with room for 19 characters only, so a longer
        // name is cut here to stay the same name everywhere.
        std::size_t nName = static_cast<std::size_t>(p - pStart);
        if (nName > kNameSize - 2) {
            nName = kNameSize - 2;
        }
        std::memcpy(aszLanguages[nLanguages], pStart, nName);
        aszLanguages[nLanguages][nName] = '\0';
        ++nLanguages;
    }
}

void FillLanguageBox() {
    HWND hBox = GetDlgItem(hMainDlg, IDC_LANGUAGE);
    for (int i = 0; i < nLanguages; ++i) {
        SendMessage(hBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(aszLanguages[i]));
    }
    if (SendMessage(hBox, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(szLanguage)) == CB_ERR) {
        SendMessage(hBox, CB_SETCURSEL, 0, 0);
    }
    ConfigureDictionaryButtons();
}

void ConfigureDictionaryButtons() {
    szLanguage[0] = '\0';
    GetDlgItemText(hMainDlg, IDC_LANGUAGE, szLanguage, kNameSize - 1);
    if (szLanguage[0] == '\0') {
        return;
    }
    LRESULT nFound =
        SendDlgItemMessage(hMainDlg, IDC_LANGUAGE, CB_FINDSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(szLanguage));
    if (nFound < 0 || nFound >= kMaxLanguages) {
        return;
    }
    for (int i = 0; i < kSlotCount; ++i) {
        ResetDictionarySlot(i);
        ConfigureButton(i);
    }
}
