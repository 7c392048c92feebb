// The program's companion files: their paths (the help file, the configuration, the
// dictionaries and analysers beside the program) and the names used in them.
#include <cstring>
#include <string>

#include "config/config.h"
#include "engine/engine.h"
#include "platform/exchange/cp1252.h"
#include "platform/resource/instance.h"
#include "resources/resource.h"

// ---------------------------------------------------------------------------------------------
// AppState: paths and profile names.
// ---------------------------------------------------------------------------------------------
char szModulePath[kPathSize];       // full path of the program file
char szHelpPath[kPathSize];         // help file; dictionary paths are made from it
char szConfigPath[kPathSize];       // configuration file beside the program
char szUserConfigPath[kPathSize];   // the user's own configuration; empty when there is none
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

namespace {

constexpr std::size_t kPathChars = kPathSize - 1;  // a path buffer's characters, its NUL aside

}  // namespace

void FindUserConfiguration(BOOL bEvenIfMissing) {
    szUserConfigPath[0] = '\0';
    const std::string user = lx::UserDataDirectory() + "/" + kUserFolder + "/" + kUserConfigFile;
    // Without a file of the user's, nothing more is read at each change of language.
    if (!bEvenIfMissing && !lx::PathTaken(user)) {
        return;
    }
    const std::string fitting = lx::PathForBuffer(user, kPathSize);
    // A program folder that is the user's own folder has one configuration, not two.
    if (fitting.empty() || lx::SameFile(user, lx::Cp1252ToUtf8(szConfigPath))) {
        return;
    }
    std::memcpy(szUserConfigPath, fitting.c_str(), fitting.size() + 1);
}

void ReplaceExtension(char* out, const char* base, const char* text) {
    std::size_t nBase = std::strlen(base);
    std::size_t nKeep = nBase >= 3 ? nBase - 3 : 0;
    if (nKeep > kPathChars) {
        nKeep = kPathChars;
    }
    std::memcpy(out, base, nKeep);
    std::size_t nText = std::strlen(text);
    if (nText > kPathChars - nKeep) {
        nText = kPathChars - nKeep;  // what the buffer cannot hold is cut
    }
    std::memcpy(out + nKeep, text, nText);
    out[nKeep + nText] = '\0';
}

BOOL ProgramFolderPath(char* out, const char* szName) {
    return CompanionPath(out, szModulePath, szName);
}

BOOL CompanionPath(char* out, const char* szBeside, const char* szName) {
    out[0] = '\0';
    std::size_t nFolder = 0;
    if (szName[0] != '/') {
        const char* pSlash = std::strrchr(szBeside, '/');
        nFolder = pSlash != nullptr ? static_cast<std::size_t>(pSlash - szBeside) + 1 : 0;
    }
    const std::size_t nName = std::strlen(szName);
    if (nFolder + nName <= kPathChars) {
        std::memcpy(out, szBeside, nFolder);
        std::memcpy(out + nFolder, szName, nName + 1);
        return TRUE;
    }
    // The file beside may fit where a longer companion name does not: that file is then named
    // through a shorter name of its folder, as the program's path would be. A cut path would
    // name some other file.
    const std::string joined = std::string(szBeside, nFolder) + szName;
    const std::string shorter = lx::PathForBuffer(lx::Cp1252ToUtf8(joined), kPathSize);
    if (shorter.empty()) {
        return FALSE;
    }
    std::memcpy(out, shorter.c_str(), shorter.size() + 1);
    return TRUE;
}

void InitPaths() {
    GetModuleFileName(hInst, szModulePath, sizeof szModulePath);
    szModulePath[sizeof szModulePath - 1] = '\0';
    ReplaceExtension(szHelpPath, szModulePath, "HLP");
    ReplaceExtension(szConfigPath, szModulePath, "CFG");
    FindUserConfiguration();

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
