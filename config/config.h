// Settings and configuration: the program's companion paths, the per-user settings file
// LEXARO.INI, the language list and each language's dictionary buttons.
//
// Procedural, over module-level state (AppState) defined in paths.cpp, settings.cpp and
// languages.cpp. A path is kept as the engine keeps one: kPathSize bytes, 79 characters.
#pragma once

#include "engine/engine.h"
#include "platform/winapi.h"

inline constexpr int kNameSize = 21;        // section, key and language names: 19 characters
inline constexpr int kMaxLanguages = 4;     // languages offered in IDC_LANGUAGE
inline constexpr int kDefinitionSize = 60;  // a button's definition (label, extension) or label
inline constexpr char kSettingsFile[] = "LEXARO.INI";
// The configuration file's section that names each dictionary's analyser: the dictionary's
// extension as the key, the analyser's file (in the program folder, or a full path) as value.
inline constexpr char kAnalyserSection[] = "Analizatzaileak";
// The section that names each dictionary's hunspell dictionary, the look-up's fall-back after
// the analyser: the extension as the key, the .dic file (its .aff beside it) as the value, as
// analysers are named.
inline constexpr char kStemmerSection[] = "Hunspell";
// The user's own dictionaries: a configuration of the same form in the folder kUserFolder of
// the user's data folder, read after the program's. Its dictionaries are that file's path with
// the button's extension in place of "CFG"; its analysers are files of that folder, by name.
inline constexpr char kUserFolder[] = "lexaro";
inline constexpr char kUserConfigFile[] = "LEXARO.CFG";
inline constexpr int kButtonKeys = 5;  // the keys "1" to "5" of a language's section

// Paths and profile names (paths.cpp).
extern char szModulePath[kPathSize];      // the program file
extern char szHelpPath[kPathSize];        // the program file ending in "HLP"; base of dictionaries
extern char szConfigPath[kPathSize];      // the program file ending in "CFG"
extern char szUserConfigPath[kPathSize];  // the user's LEXARO.CFG; empty when it cannot be named
extern char szSection[kNameSize];
extern char szKeyOnTop[kNameSize];
extern char szKeyX[kNameSize];
extern char szKeyY[kNameSize];
extern char szKeyLanguages[kNameSize];
extern char szKeyLastLanguage[kNameSize];
extern char szHelpKeyIntro[kNameSize];
extern char szHelpKeyCommands[kNameSize];
extern char szHelpKeyUsage[kNameSize];
extern char szHelpKeyMessages[kNameSize];

void InitPaths();
// The user's configuration into szUserConfigPath (part of InitPaths): empty when there is no such
// file (unless bEvenIfMissing: it is about to be written), when its path cannot be named in the
// buffer, or when it is the program's own (szConfigPath).
void FindUserConfiguration(BOOL bEvenIfMissing = FALSE);

// The user's settings (settings.cpp).
extern short xPos;  // the window's top-left corner on the screen
extern short yPos;
extern BOOL bAlwaysOnTop;
extern char szLanguage[kNameSize];  // the language in use

void LoadSettings();
void SaveSettings();

// Languages and dictionary buttons (languages.cpp).
extern char aszLanguages[kMaxLanguages][kNameSize];
extern int nLanguages;

void LoadLanguageList();
void FillLanguageBox();
void ConfigureDictionaryButtons();
// Button i (0 to 4) of language szLang as the configuration defines it: its label into szLabel
// (kDefinitionSize bytes, '&' kept) and, when an extension follows, its dictionary's path into
// szPath, the analyser named for that extension into szAnalyser and, when szStemmer is given,
// its hunspell dictionary (.dic) into szStemmer (kPathSize bytes each), else empty paths.
// FALSE for a button the language does not define (hidden).
// A button the program's configuration leaves undefined is the next of the user's own buttons
// for that language (its section's keys in order), while they last.
BOOL ReadButtonDefinition(const char* szLang, int i, char* szLabel, char* szPath, char* szAnalyser,
                          char* szStemmer = nullptr);
// Definition i (0 to 4) of szLang in the configuration szConfig, split as the buttons split it:
// its label into szLabel and what follows the separator into szExtension (kDefinitionSize
// bytes each; empty when nothing follows). FALSE for a definition without a first word.
BOOL ReadDefinitionIn(const char* szConfig, const char* szLang, int i, char* szLabel,
                      char* szExtension);
// The key ("1" to "5", as a number) of the user's definition that button i of szLang shows; 0
// for a button of the program's configuration or one nobody defines.
int UserButtonKey(const char* szLang, int i);
// Takes the access key's '&' out of a button label, as the translations' title shows it.
void LabelWithoutAccessMark(char* szLabel);

// The file szName in the program folder (a full path stays as it is) into out (kPathSize
// bytes), through a shorter name of its folder when the path itself does not fit; false, with
// out empty, when neither fits.
BOOL ProgramFolderPath(char* out, const char* szName);
// The same for the folder of the file szBeside.
BOOL CompanionPath(char* out, const char* szBeside, const char* szName);

// Writes text over the last three characters of base into out (kPathSize bytes), cut to
// what it holds; base shorter than three characters is replaced whole.
void ReplaceExtension(char* out, const char* base, const char* text);
