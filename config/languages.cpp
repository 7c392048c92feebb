// The language list of the configuration file and each language's dictionary buttons.
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "engine/engine.h"
#include "platform/exchange/cp1252.h"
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

// A button definition as read: its label and, after one separator, its extension.
struct ButtonDefinition {
    char szText[kDefinitionSize];  // the definition as read
    char szLabel[kDefinitionSize];
    const char* pszExtension;  // points into szText; null without a separator
};

// Splits def.szText at the first separator after the first word; false when there is no first
// word.
bool SplitDefinition(ButtonDefinition& def) {
    const char* szDefinition = def.szText;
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

// A name in the user's configuration stands for a file of the user's folder and nowhere else.
bool IsPlainName(const char* szName) {
    return szName[0] != '\0' && std::strpbrk(szName, "/\\") == nullptr;
}

// The file that section szSection of the configuration szConfig names for the dictionary with
// this extension (its analyser or hunspell dictionary), into szPath (kPathSize bytes); empty
// for none. The program's may name a file anywhere; the user's, only one beside its
// configuration.
void ReadCompanionPath(const char* szConfig, const char* szSection, const char* pszExtension,
                       char* szPath) {
    char szName[kPathSize] = "";
    szPath[0] = '\0';
    if (pszExtension != nullptr && *pszExtension != '\0') {
        GetPrivateProfileString(szSection, pszExtension, "", szName, sizeof szName, szConfig);
    }
    const bool bUser = szConfig == szUserConfigPath;
    if (szName[0] != '\0' && (!bUser || IsPlainName(szName))) {
        CompanionPath(szPath, bUser ? szUserConfigPath : szModulePath, szName);
    }
}

// Definition i (0 to 4) of section szLang in the configuration szConfig; false for one without
// a first word.
bool ReadDefinition(const char* szConfig, const char* szLang, int i, ButtonDefinition& def) {
    char szKey[12];
    std::snprintf(szKey, sizeof szKey, "%d", i + 1);
    GetPrivateProfileString(szLang, szKey, "", def.szText, sizeof def.szText, szConfig);
    return SplitDefinition(def);
}

void ConfigureButton(int i) {
    HWND hButton = GetDlgItem(hMainDlg, IDC_DICTBUTTON1 + i);
    char szLabel[kDefinitionSize];
    char szPath[kPathSize];
    char szAnalyser[kPathSize];
    char szStemmer[kPathSize];
    if (!ReadButtonDefinition(szLanguage, i, szLabel, szPath, szAnalyser, szStemmer)) {
        ShowWindow(hButton, SW_HIDE);
        aSlots[i].path[0] = '\0';
        SetSlotAnalyser(i, "");
        SetSlotStemmer(i, "");
        return;
    }
    ShowWindow(hButton, SW_SHOWNOACTIVATE);
    SetWindowText(hButton, szLabel);
    SetSlotAnalyser(i, szAnalyser);
    SetSlotStemmer(i, szStemmer);
    if (szPath[0] != '\0') {
        std::memcpy(aSlots[i].path, szPath, sizeof szPath);
        EnableWindow(hButton, TRUE);
    } else {
        EnableWindow(hButton, FALSE);
    }
}

// Appends the names of szConfig's language list to aszLanguages while there is room. The user's
// names that the list has already (ignoring case, as the language box finds them) join those.
void AddLanguages(const char* szConfig, bool bSkipKnown) {
    char szList[kLanguageListSize];
    GetPrivateProfileString(szSection, szKeyLanguages, "", szList, sizeof szList, szConfig);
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
        char* szName = aszLanguages[nLanguages];
        std::memcpy(szName, pStart, nName);
        szName[nName] = '\0';
        bool bKnown = false;
        for (int l = 0; bSkipKnown && l < nLanguages; ++l) {
            bKnown = bKnown || lx::Cp1252EqualNoCase(aszLanguages[l], szName);
        }
        nLanguages += bKnown ? 0 : 1;
    }
}

}  // namespace

BOOL ReadDefinitionIn(const char* szConfig, const char* szLang, int i, char* szLabel,
                      char* szExtension) {
    ButtonDefinition def;
    szLabel[0] = '\0';
    szExtension[0] = '\0';
    if (!ReadDefinition(szConfig, szLang, i, def)) {
        return FALSE;
    }
    std::memcpy(szLabel, def.szLabel, sizeof def.szLabel);
    if (def.pszExtension != nullptr) {
        std::snprintf(szExtension, kDefinitionSize, "%s", def.pszExtension);
    }
    return TRUE;
}

int UserButtonKey(const char* szLang, int i) {
    ButtonDefinition def;
    if (szUserConfigPath[0] == '\0' || ReadDefinition(szConfigPath, szLang, i, def)) {
        return 0;
    }
    // The buttons the program leaves free take the user's definitions in turn.
    int nFree = 0;
    for (int b = 0; b < i; ++b) {
        nFree += ReadDefinition(szConfigPath, szLang, b, def) ? 0 : 1;
    }
    for (int k = 0; k < kButtonKeys; ++k) {
        if (ReadDefinition(szUserConfigPath, szLang, k, def) && nFree-- == 0) {
            return k + 1;
        }
    }
    return 0;
}

BOOL ReadButtonDefinition(const char* szLang, int i, char* szLabel, char* szPath, char* szAnalyser,
                          char* szStemmer) {
    szPath[0] = '\0';
    szAnalyser[0] = '\0';
    if (szStemmer != nullptr) {
        szStemmer[0] = '\0';
    }
    ButtonDefinition def;
    const int nUserKey = UserButtonKey(szLang, i);
    const char* szConfig = nUserKey != 0 ? szUserConfigPath : szConfigPath;
    if (!ReadDefinition(szConfig, szLang, nUserKey != 0 ? nUserKey - 1 : i, def)) {
        return FALSE;
    }
    std::memcpy(szLabel, def.szLabel, sizeof def.szLabel);
    ReadCompanionPath(szConfig, kAnalyserSection, def.pszExtension, szAnalyser);
    if (szStemmer != nullptr) {
        ReadCompanionPath(szConfig, kStemmerSection, def.pszExtension, szStemmer);
    }
    if (!IsPlainExtension(def.pszExtension)) {
        return TRUE;
    }
    if (nUserKey == 0) {
        ReplaceExtension(szPath, szHelpPath, def.pszExtension);
        return TRUE;
    }
    // The user's dictionary is named in full or not at all: a cut path would be another file.
    char szName[kPathSize];
    std::snprintf(szName, sizeof szName, "LEXARO.%s", def.pszExtension);
    if (std::strlen(def.pszExtension) + 7 < sizeof szName) {
        CompanionPath(szPath, szUserConfigPath, szName);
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
    nLanguages = 0;
    AddLanguages(szConfigPath, false);
    if (szUserConfigPath[0] != '\0') {
        AddLanguages(szUserConfigPath, true);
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
