// The program's companion paths and the settings file.
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "engine/engine.h"
#include "resources/resource.h"

// ---------------------------------------------------------------------------------------------
// AppState: paths, profile names and the user's settings.
// ---------------------------------------------------------------------------------------------
char szModulePath[80];              // full path of the program file
char szHelpPath[80];                // help file; dictionary paths are made from it
char szConfigPath[80];              // configuration file beside the program
char szSection[kNameSize];          // section in LEXARO.INI and in the configuration file
char szKeyOnTop[kNameSize];         // settings key: always on top
char szKeyX[kNameSize];             // settings key: left edge
char szKeyY[kNameSize];             // settings key: top edge
char szKeyLanguages[kNameSize];     // configuration key: the language list
char szKeyLastLanguage[kNameSize];  // settings key: the language chosen last
char szHelpKeyIntro[kNameSize];     // help keywords of the help menu
char szHelpKeyCommands[kNameSize];
char szHelpKeyUsage[kNameSize];
char szHelpKeyMessages[kNameSize];
short xPos;  // window position, kept up to date by the main dialog
short yPos;
BOOL bAlwaysOnTop;           // the window stays above all others
char szLanguage[kNameSize];  // the language in use

void ReplaceExtension(char* out, const char* base, const char* text) {
    std::size_t nBase = std::strlen(base);
    std::size_t nKeep = nBase >= 3 ? nBase - 3 : 0;
    if (nKeep > 79) {
        nKeep = 79;
    }
    std::memcpy(out, base, nKeep);
    std::size_t nText = std::strlen(text);
    if (nText > 79 - nKeep) {
        nText = 79 - nKeep;  // the buffer holds 79 characters; the rest is cut
    }
    std::memcpy(out + nKeep, text, nText);
    out[nKeep + nText] = '\0';
}

BOOL ProgramFolderPath(char* out, const char* szName) {
    out[0] = '\0';
    std::size_t nFolder = 0;
    if (szName[0] != '/') {
        const char* pSlash = std::strrchr(szModulePath, '/');
        nFolder = pSlash != nullptr ? static_cast<std::size_t>(pSlash - szModulePath) + 1 : 0;
    }
    const std::size_t nName = std::strlen(szName);
    if (nFolder + nName > 79) {
        return FALSE;  // a cut path would name some other file
    }
    std::memcpy(out, szModulePath, nFolder);
    std::memcpy(out + nFolder, szName, nName + 1);
    return TRUE;
}

void InitPaths() {
    GetModuleFileName(hInst, szModulePath, sizeof szModulePath);
    szModulePath[sizeof szModulePath - 1] = '\0';
    ReplaceExtension(szHelpPath, szModulePath, "HLP");
    ReplaceExtension(szConfigPath, szModulePath, "CFG");

    struct Name {
        UINT id;
        char* sz;
    };
    const Name aNames[] = {
        {IDS_HELPKEY_INTRO, szHelpKeyIntro},
        {IDS_HELPKEY_COMMANDS, szHelpKeyCommands},
        {IDS_HELPKEY_USAGE, szHelpKeyUsage},
        {IDS_HELPKEY_MESSAGES, szHelpKeyMessages},
        {IDS_SECTION, szSection},
        {IDS_KEY_ONTOP, szKeyOnTop},
        {IDS_KEY_LANGUAGES, szKeyLanguages},
        {IDS_KEY_LASTLANGUAGE, szKeyLastLanguage},
        {IDS_KEY_X, szKeyX},
        {IDS_KEY_Y, szKeyY},
    };
    for (const Name& name : aNames) {
        name.sz[0] = '\0';
        LoadString(hInst, name.id, name.sz, kNameSize - 1);
    }
}

void LoadSettings() {
    BeginProfileBatch(kSettingsFile);  // the file is read once for all four settings
    bAlwaysOnTop = GetPrivateProfileInt(szSection, szKeyOnTop, 0, kSettingsFile) != 0;
    // The profile returns the number as unsigned; a position left of or above the screen is
    // negative and must come back as such.
    xPos = static_cast<short>(
        static_cast<int>(GetPrivateProfileInt(szSection, szKeyX, 100, kSettingsFile)));
    yPos = static_cast<short>(
        static_cast<int>(GetPrivateProfileInt(szSection, szKeyY, 100, kSettingsFile)));
    GetPrivateProfileString(szSection, szKeyLastLanguage, "", szLanguage, kNameSize - 1,
                            kSettingsFile);
    EndProfileBatch();
}

void SaveSettings() {
    // All four in one replace of the file: a save cut short, or another copy saving at the same
    // moment, never leaves some of one save and some of another.
    BeginProfileBatch(kSettingsFile);
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%d", xPos);
    WritePrivateProfileString(szSection, szKeyX, szNumber, kSettingsFile);
    std::snprintf(szNumber, sizeof szNumber, "%d", yPos);
    WritePrivateProfileString(szSection, szKeyY, szNumber, kSettingsFile);
    WritePrivateProfileString(szSection, szKeyOnTop, bAlwaysOnTop ? "1" : "0", kSettingsFile);
    WritePrivateProfileString(szSection, szKeyLastLanguage, szLanguage, kSettingsFile);
    EndProfileBatch();
}
