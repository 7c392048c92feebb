// The compiled form of a resource script: what the resource compiler emits and what LoadString,
// LoadIcon, CreateDialog and DialogBox read. Texts are Windows-1252 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lx::res {

struct StringEntry {
    unsigned id;
    const char* text;
};

struct DialogItem {
    int id;
    const char* className;  // "BUTTON", "EDIT", "LISTBOX", "COMBOBOX", "STATIC", "SCROLLBAR"
    const char* text;       // for an icon static: the icon's resource name
    int x, y, cx, cy;       // dialog units
    std::uint32_t style;    // WS_*, and the class's own style bits
};

struct Dialog {
    const char* name;
    std::uint32_t style;
    int x, y, cx, cy;  // dialog units
    const char* caption;
    int pointSize;         // 0: the system font
    const char* faceName;  // "" with the system font
    const DialogItem* items;
    std::size_t itemCount;
};

struct Icon {
    const char* name;
    const unsigned char* data;  // the .ico file's bytes
    std::size_t size;
};

struct VersionString {
    const char* key;
    const char* value;
};

struct Version {
    std::uint16_t fileVersion[4];
    std::uint16_t productVersion[4];
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    const char* block;  // "040904E4"
    const VersionString* strings;
    std::size_t stringCount;
};

struct Module {
    const StringEntry* strings;
    std::size_t stringCount;
    const Dialog* dialogs;
    std::size_t dialogCount;
    const Icon* icons;
    std::size_t iconCount;
    const Version* version;
};

// The program's resources reach the layer as a loader finds an executable's: the program's
// compiled resource script registers them when it is linked in, and the layer's entry points
// give them to WinMain's instance. Null in a process linked without a program (the layer's own
// tests).
void RegisterProgramResources(const Module* module);
const Module* ProgramResources();

}  // namespace lx::res
