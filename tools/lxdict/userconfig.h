// The user's own configuration as lxdict reads it, through the program's functions (config/):
// the user's folder and file, its language list and button definitions, and what of them the
// program offers. Valid after ReadConfigurations (shelf.h).
#pragma once

#include <string>
#include <vector>

namespace lxdict {

// One button definition of the user's configuration.
struct UserButton {
    std::string language;   // Windows-1252, as offered or listed
    int key = 0;            // 1 to 5
    std::string label;      // Windows-1252, '&' kept
    std::string extension;  // Windows-1252, as written
};

// The button's label as find and remove compare it: without the '&'.
std::string Bare(std::string cp1252);
// Labels (or names) equal ignoring case and the '&'.
bool SameName(const std::string& a, const std::string& b);
// The user's folder and configuration file, as the user knows them (UTF-8).
std::string UserFolder();
std::string UserConfigFile();
// A name of the language list as the program keeps it: cut to 19 characters.
std::string ListedName(const std::string& cp1252);
// The user's language list: its text, and the names in a list's text.
std::string UserListText();
std::vector<std::string> SplitList(const std::string& list);
// The language the program offers under this name (its spelling there), or "".
std::string OfferedLanguage(const std::string& cp1252);
// Every language a button of the user's may belong to: those offered, then the rest of the
// user's list, each once.
std::vector<std::string> LanguagesToScan();
// The user's definitions of one language, keys in order; of every language.
std::vector<UserButton> UserButtons(const std::string& language);
std::vector<UserButton> AllUserButtons();
// The labels of the buttons the program's configuration gives the language.
std::vector<std::string> ProgramButtons(const std::string& language);
// Whether the program shows the user's button.
bool UserButtonShown(const UserButton& b);
// Names of the program's text, joined by ", " in UTF-8; "none" for none.
std::string Joined(const std::vector<std::string>& cp1252Names);
// Why the user's configuration cannot be read, or "" when it can (or there is none).
std::string UnreadableUserFile();

// What of the user's configuration the program does not offer, and why, one message each: a
// file it cannot read, languages and buttons beyond the limits, names of files outside the
// user's folder.
std::vector<std::string> UserMisfits();

}  // namespace lxdict
