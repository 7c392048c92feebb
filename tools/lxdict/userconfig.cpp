// The user's own configuration as lxdict reads it: kept apart from the commands that write it,
// so that the configuration's fuzz target reaches this reading without them.
#include "tools/lxdict/userconfig.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "config/config.h"
#include "platform/exchange/cp1252.h"
#include "platform/resource/instance.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/inputfile.h"

namespace lxdict {

namespace fs = std::filesystem;

// The button's label as find and remove compare it: without the '&'.
std::string Bare(std::string cp1252) {
    cp1252.push_back('\0');
    LabelWithoutAccessMark(cp1252.data());
    return cp1252.c_str();
}

bool SameName(const std::string& a, const std::string& b) {
    return lx::Cp1252EqualNoCase(Bare(a), Bare(b));
}

// The user's folder, as the user knows it (UTF-8).
std::string UserFolder() {
    return lx::UserDataDirectory() + "/" + kUserFolder;
}

std::string UserConfigFile() {
    return UserFolder() + "/" + kUserConfigFile;
}

// A name of the program's language list as the program keeps it: cut to 19 characters.
std::string ListedName(const std::string& cp1252) {
    return cp1252.substr(0, kNameSize - 2);
}

// The user's language list: its text, and its names in order.
std::string UserListText() {
    char szList[kPathSize] = "";
    if (szUserConfigPath[0] != '\0') {
        GetPrivateProfileString(szSection, szKeyLanguages, "", szList, sizeof szList,
                                szUserConfigPath);
    }
    return szList;
}

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while ((at = list.find_first_not_of(", ", at)) != std::string::npos) {
        const std::size_t end = list.find_first_of(", ", at);
        names.push_back(ListedName(list.substr(at, end - at)));
        at = end;
    }
    return names;
}

// The language the program offers under this name (its spelling there), or "".
std::string OfferedLanguage(const std::string& cp1252) {
    for (int l = 0; l < nLanguages; ++l) {
        if (lx::Cp1252EqualNoCase(aszLanguages[l], ListedName(cp1252))) {
            return aszLanguages[l];
        }
    }
    return "";
}

// Every language a button of the user's may belong to: those offered, then the rest of the
// user's list. Each once.
std::vector<std::string> LanguagesToScan() {
    std::vector<std::string> names(aszLanguages, aszLanguages + nLanguages);
    for (const std::string& name : SplitList(UserListText())) {
        if (OfferedLanguage(name).empty()) {
            bool seen = false;
            for (const std::string& n : names) {
                seen = seen || lx::Cp1252EqualNoCase(n, name);
            }
            if (!seen) {
                names.push_back(name);
            }
        }
    }
    return names;
}

std::vector<UserButton> UserButtons(const std::string& language) {
    std::vector<UserButton> buttons;
    for (int k = 0; k < kButtonKeys && szUserConfigPath[0] != '\0'; ++k) {
        char szLabel[kDefinitionSize];
        char szExtension[kDefinitionSize];
        if (ReadDefinitionIn(szUserConfigPath, language.c_str(), k, szLabel, szExtension)) {
            buttons.push_back({language, k + 1, szLabel, szExtension});
        }
    }
    return buttons;
}

std::vector<UserButton> AllUserButtons() {
    std::vector<UserButton> all;
    for (const std::string& language : LanguagesToScan()) {
        for (const UserButton& b : UserButtons(language)) {
            all.push_back(b);
        }
    }
    return all;
}

// The labels of the buttons the program's configuration gives the language.
std::vector<std::string> ProgramButtons(const std::string& language) {
    std::vector<std::string> labels;
    for (int i = 0; i < kSlotCount; ++i) {
        char szLabel[kDefinitionSize];
        char szPath[kPathSize];
        char szAnalyser[kPathSize];
        if (UserButtonKey(language.c_str(), i) == 0 &&
            ReadButtonDefinition(language.c_str(), i, szLabel, szPath, szAnalyser)) {
            labels.emplace_back(szLabel);
        }
    }
    return labels;
}

bool UserButtonShown(const UserButton& b) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (UserButtonKey(b.language.c_str(), i) == b.key) {
            return true;
        }
    }
    return false;
}

std::string Joined(const std::vector<std::string>& cp1252Names) {
    std::string all;
    for (const std::string& n : cp1252Names) {
        all += (all.empty() ? "" : ", ") + ToUtf8(n);
    }
    return all.empty() ? "none" : all;
}

// Why the user's configuration cannot be read, or "" when it can (or there is none).
std::string UnreadableUserFile() {
    std::error_code ec;
    const std::string file = UserConfigFile();
    if (!fs::exists(fs::symlink_status(file, ec))) {
        return "";
    }
    std::string bytes;
    std::string reason;
    if (!ReadInputFile(file, static_cast<std::size_t>(kMaxProfileBytes), bytes, reason)) {
        return reason;
    }
    if (szUserConfigPath[0] == '\0') {
        return file + ": the program cannot name this file (79 characters of Windows-1252)";
    }
    return "";
}

std::vector<std::string> UserMisfits() {
    std::vector<std::string> misfits;
    const std::string unreadable = UnreadableUserFile();
    if (!unreadable.empty()) {
        misfits.push_back(unreadable + "; the program offers none of its dictionaries");
        return misfits;
    }
    std::vector<std::string> offered(aszLanguages, aszLanguages + nLanguages);
    for (const std::string& name : SplitList(UserListText())) {
        if (OfferedLanguage(name).empty()) {
            misfits.push_back("your language \"" + ToUtf8(name) + "\" is not offered: Lexaro " +
                              "offers four languages at most (" + Joined(offered) + ")");
        }
    }
    for (const UserButton& b : AllUserButtons()) {
        const std::string named =
            "your button \"" + ToUtf8(b.language) + " / " + ToUtf8(Bare(b.label)) + "\" ";
        if (OfferedLanguage(b.language).empty()) {
            continue;  // said of its language
        }
        if (!UserButtonShown(b)) {
            misfits.push_back(named + "is not offered: its language has five buttons already");
        } else if (b.extension.find_first_of("/\\") != std::string::npos) {
            misfits.push_back(named + "names a file outside your folder; it has no dictionary");
        }
        char szAnalyser[kPathSize] = "";
        GetPrivateProfileString(kAnalyserSection, b.extension.c_str(), "", szAnalyser,
                                sizeof szAnalyser, szUserConfigPath);
        if (std::strpbrk(szAnalyser, "/\\") != nullptr) {
            misfits.push_back(named + "names an analyser outside your folder; it is not used");
        }
    }
    return misfits;
}

}  // namespace lxdict
