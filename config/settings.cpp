// The user's settings in LEXARO.INI: the window's place, whether it stays on top and the
// language chosen last, read at start and saved at exit.
#include <cstdio>

#include "config/config.h"

// ---------------------------------------------------------------------------------------------
// AppState: the user's settings.
// ---------------------------------------------------------------------------------------------
short xPos;  // window position, kept up to date by the main dialog
short yPos;
BOOL bAlwaysOnTop;           // the window stays above all others
char szLanguage[kNameSize];  // the language in use

void LoadSettings() {
    const BOOL bBatch = BeginProfileBatch(kSettingsFile);  // read once for all four settings
    bAlwaysOnTop = GetPrivateProfileInt(szSection, szKeyOnTop, 0, kSettingsFile) != 0;
    // The profile returns the number as unsigned; a position left of or above the screen is
    // negative and must come back as such.
    xPos = static_cast<short>(
        static_cast<int>(GetPrivateProfileInt(szSection, szKeyX, 100, kSettingsFile)));
    yPos = static_cast<short>(
        static_cast<int>(GetPrivateProfileInt(szSection, szKeyY, 100, kSettingsFile)));
    GetPrivateProfileString(szSection, szKeyLastLanguage, "", szLanguage, kNameSize - 1,
                            kSettingsFile);
    if (bBatch) {
        EndProfileBatch();
    }
}

void SaveSettings() {
    // All four in one replace of the file: a save cut short, or another copy saving at the same
    // moment, never leaves some of one save and some of another.
    const BOOL bBatch = BeginProfileBatch(kSettingsFile);
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%d", xPos);
    WritePrivateProfileString(szSection, szKeyX, szNumber, kSettingsFile);
    std::snprintf(szNumber, sizeof szNumber, "%d", yPos);
    WritePrivateProfileString(szSection, szKeyY, szNumber, kSettingsFile);
    WritePrivateProfileString(szSection, szKeyOnTop, bAlwaysOnTop ? "1" : "0", kSettingsFile);
    WritePrivateProfileString(szSection, szKeyLastLanguage, szLanguage, kSettingsFile);
    if (bBatch) {
        EndProfileBatch();
    }
}
