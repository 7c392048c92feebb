#include "tools/lxdict/shelf.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "config/config.h"
#include "platform/exchange/cp1252.h"
#include "platform/resource/instance.h"
#include "resources/resource.h"
#include "tools/lxdict/engine_host.h"
#include "tools/lxdict/examine.h"

namespace lxdict {
namespace {

namespace fs = std::filesystem;

// The shelf's dictionary in each engine slot, -1 for none.
int aOccupant[kSlotCount] = {-1, -1, -1, -1, -1};

// Gives dictionary i its slot, keeping the state of the one that held it.
void EnterSlot(Shelf& shelf, std::size_t i) {
    ShelfDictionary& d = shelf.dictionaries[i];
    int& occupant = aOccupant[d.slot];
    if (occupant == static_cast<int>(i)) {
        return;
    }
    if (occupant >= 0) {
        shelf.dictionaries[static_cast<std::size_t>(occupant)].saved = aSlots[d.slot];
    }
    aSlots[d.slot] = d.saved;
    SetSlotAnalyser(d.slot, d.analyser.c_str());
    SetSlotStemmer(d.slot, d.stemmer.c_str());
    occupant = static_cast<int>(i);
}

// The configuration's path as the program keeps its own (79 characters of Windows-1252, with
// a folder, since a bare name would be looked for in the Windows directory): a longer or
// unrepresentable path is reached through an alias of its folder, as the program's is.
bool ProgramPathFor(const std::string& utf8, std::string& path, std::string& error) {
    path = lx::PathForBuffer(fs::path(utf8).has_parent_path() ? utf8 : "./" + utf8, kPathSize);
    if (path.empty()) {
        error = utf8 + ": the program cannot name this file (79 characters of Windows-1252)";
        return false;
    }
    return true;
}

// A path of the configuration's folder as its user knows it, absolute where it can be made so.
std::string Shown(const std::string& cp1252) {
    const std::string utf8 = lx::PathBehindAlias(lx::Cp1252ToUtf8(cp1252));
    std::error_code ec;
    fs::path p = fs::absolute(utf8, ec);
    return ec ? utf8 : p.lexically_normal().string();
}

void AddLanguage(Shelf& shelf, const char* szLang) {
    shelf.languages.emplace_back(szLang);
    for (int b = 0; b < kSlotCount; ++b) {
        char szLabel[60];
        char szPath[kPathSize];
        char szAnalyser[kPathSize];
        char szStemmer[kPathSize];
        if (!ReadButtonDefinition(szLang, b, szLabel, szPath, szAnalyser, szStemmer)) {
            continue;
        }
        LabelWithoutAccessMark(szLabel);
        ShelfDictionary d;
        d.language = szLang;
        d.label = szLabel;
        d.path = szPath;
        d.analyser = szAnalyser;
        d.stemmer = szStemmer;
        d.shownPath = szPath[0] != '\0' ? Shown(szPath) : "";
        d.slot = static_cast<int>(shelf.dictionaries.size() % kSlotCount);
        std::memcpy(d.saved.path, szPath, sizeof szPath);
        shelf.dictionaries.push_back(d);
    }
}

}  // namespace

bool ReadConfigurations(const std::string& configPath, std::string& error) {
    std::string path;
    if (!ProgramPathFor(configPath, path, error) || !StartEngineHost(nullptr, error)) {
        return false;
    }
    InitPaths();
    // Dictionaries and analysers lie beside the configuration, the dictionaries under its name,
    // as they lie beside the program: the configuration stands in for the program file.
    std::snprintf(szConfigPath, sizeof szConfigPath, "%s", path.c_str());
    std::snprintf(szModulePath, sizeof szModulePath, "%s", path.c_str());
    ReplaceExtension(szHelpPath, szConfigPath, "HLP");
    FindUserConfiguration();
    LoadLanguageList();
    return true;
}

bool LoadShelf(const std::string& configPath, Shelf& shelf, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(configPath, ec)) {
        error = configPath + ": no such configuration file";
        return false;
    }
    if (!ReadConfigurations(configPath, error)) {
        return false;
    }
    for (int l = 0; l < nLanguages; ++l) {
        AddLanguage(shelf, aszLanguages[l]);
    }
    if (shelf.dictionaries.empty()) {
        error = configPath + ": the configuration gives no dictionary buttons";
        return false;
    }
    return true;
}

bool OpenShelfDictionary(Shelf& shelf, std::size_t i, std::string& reason) {
    ShelfDictionary& d = shelf.dictionaries[i];
    if (d.path.empty()) {
        reason = "the button names no dictionary file";
        return false;
    }
    EnterSlot(shelf, i);
    nCurrentSlot = d.slot;
    if (!OpenDictionary()) {
        Inspection inspection;
        reason = !InspectFile(d.shownPath, inspection) && !inspection.reason.empty()
                     ? inspection.reason
                     : d.shownPath + ": the program could not open it";
        return false;
    }
    d.open = true;
    d.entries = aSlots[d.slot].header.count;
    return true;
}

void SearchShelf(Shelf& shelf, std::size_t i, const std::string& word, bool window,
                 Answer& answer) {
    const ShelfDictionary& d = shelf.dictionaries[i];
    EnterSlot(shelf, i);
    // The search field holds 79 characters; the dialog reads it into szSearchText.
    std::snprintf(szSearchText, sizeof szSearchText - 1, "%s", word.c_str());
    bSearchDone = TRUE;
    SearchDictionary(d.slot);
    ReadAnswer(d.slot, window, answer);
}

bool SelectShelfDictionary(Shelf& shelf, std::size_t i) {
    EnterSlot(shelf, i);
    nCurrentSlot = shelf.dictionaries[i].slot;
    return OpenDictionary() != FALSE;  // its stream and code tree become the engine's current
}

void CloseShelf(Shelf& shelf) {
    for (std::size_t i = 0; i < shelf.dictionaries.size(); ++i) {
        EnterSlot(shelf, i);
        ResetDictionarySlot(shelf.dictionaries[i].slot);
    }
    for (int& occupant : aOccupant) {
        occupant = -1;
    }
    StopEngineHost();
}

}  // namespace lxdict
