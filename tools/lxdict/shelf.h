// The dictionaries a configuration file gives, every language's buttons at once, searched by
// the program's own look-up in one process.
//
// The configuration is read by the program's own functions (config/): the language list, then
// each language's button definitions, the dictionary paths made from the configuration file's
// path as the program makes them from its own, with the analysers the configuration names for
// them. The engine has five slots; a configuration may give up to twenty dictionaries, so each
// dictionary keeps its slot's state (open stream, code tree) while another one uses the slot,
// and no dictionary is opened twice. The engine keeps one analyser per slot, loaded again when
// another dictionary's analyser comes into the slot: callers that search many words look them
// up dictionary by dictionary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tools/lxdict/answer.h"

namespace lxdict {

struct ShelfDictionary {
    std::string language;   // Windows-1252, as the configuration names it
    std::string label;      // Windows-1252, the button's label without its '&'
    std::string path;       // Windows-1252, as the program opens it; empty for a button without one
    std::string analyser;   // Windows-1252: the analyser the configuration names, or empty
    std::string stemmer;    // Windows-1252: its hunspell dictionary (.dic), or empty
    std::string shownPath;  // UTF-8, absolute where it can be made so, for messages and lists
    int slot = 0;           // the engine slot it is searched in
    bool open = false;      // opened and accepted by the program
    std::int32_t entries = 0;  // the header's count, once open
    DictionarySlot saved{};    // its slot's state while another dictionary holds the slot
};

struct Shelf {
    std::vector<ShelfDictionary> dictionaries;  // languages in order, buttons 1 to 5 in each
    std::vector<std::string> languages;         // Windows-1252, every language listed
};

// Starts the engine on the headless layer and reads the configuration file (UTF-8 path), with
// the user's own after it, as the program reads its two: the languages into aszLanguages, the
// paths into szConfigPath and szUserConfigPath. False with the reason when the file cannot be
// named as the program names it.
bool ReadConfigurations(const std::string& configPath, std::string& error);
// The same, then every language's buttons into shelf.
// False with the reason when it cannot be read or names no dictionary.
bool LoadShelf(const std::string& configPath, Shelf& shelf, std::string& error);
// Opens one dictionary as the program opens it; false with the reason the program refuses it.
bool OpenShelfDictionary(Shelf& shelf, std::size_t i, std::string& reason);
// The program's look-up of word (Windows-1252) in an open dictionary; with window, the
// headword window's rows in the answer too.
void SearchShelf(Shelf& shelf, std::size_t i, const std::string& word, bool window, Answer& answer);
// Makes an open dictionary the engine's current one, for reading its entries; false when the
// program cannot read it.
bool SelectShelfDictionary(Shelf& shelf, std::size_t i);
// Closes every dictionary and the engine.
void CloseShelf(Shelf& shelf);

}  // namespace lxdict
