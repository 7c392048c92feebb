// lxrc: our resource compiler. It reads the subset of the resource-script language that the
// program's script uses (a small preprocessor with #include, #define and #ifdef; STRINGTABLE,
// DIALOG with its control statements, ICON, VERSIONINFO) and writes a C++ source file holding
// the tables of platform/resource/resource_data.h.
//
// Texts in a script are UTF-8; the compiled texts are Windows-1252, and a character outside
// it is refused with the place where it stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lxrc {

struct StringDef {
    unsigned id;
    std::string text;  // Windows-1252
};

struct ItemDef {
    int id;
    std::string className;  // "BUTTON", "EDIT", "LISTBOX", "COMBOBOX", "STATIC", "SCROLLBAR"
    std::string text;       // Windows-1252; an icon static's icon name
    int x, y, cx, cy;
    std::uint32_t style;
    int line;  // where the statement stands, for messages
};

struct DialogDef {
    std::string name;  // a numeric name is "#<number>"
    std::uint32_t style;
    int x, y, cx, cy;
    std::string caption;
    int pointSize;  // 0 without FONT
    std::string faceName;
    std::vector<ItemDef> items;
};

struct IconDef {
    std::string name;
    std::string path;  // as resolved against the script's folder
    std::vector<unsigned char> bytes;
};

struct VersionDef {
    std::uint16_t fileVersion[4];
    std::uint16_t productVersion[4];
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::string block;  // e.g. "040904E4"
    std::vector<std::pair<std::string, std::string>> strings;
};

struct Script {
    std::vector<StringDef> strings;
    std::vector<DialogDef> dialogs;
    std::vector<IconDef> icons;
    std::optional<VersionDef> version;
    std::vector<std::string> dependencies;  // every file read besides the script itself
};

struct Options {
    std::vector<std::string> includeDirs;
    bool readIcons = true;  // tests of the language alone may leave icon files out
};

// Compiles a script held in memory; `fileName` names it in messages and is the base of
// relative #include and icon paths. On failure, `error` reads "file:line: what".
bool CompileScript(std::string_view text, const std::string& fileName, const Options& options,
                   Script& script, std::string& error);
bool CompileFile(const std::string& path, const Options& options, Script& script,
                 std::string& error);

// The C++ source defining `const lx::res::Module lx::res::kProgramResources`.
std::string EmitModule(const Script& script, const std::string& sourceName);

// The numeric value of a style or version constant name as the layer defines it.
std::optional<std::uint32_t> NamedConstant(std::string_view name);

}  // namespace lxrc
