// The running program as the layer sees it: its instance (resources), the path that
// GetModuleFileName reports, and the Windows directory of the profile functions.
#pragma once

#include <string>

#include "platform/resource/resource_data.h"
#include "platform/winapi.h"

namespace lx {

// Makes an instance handle for a module's compiled resources (LoadString, LoadIcon,
// CreateDialog and DialogBox find them through it).
HINSTANCE RegisterInstance(const res::Module* resources);
const res::Module* InstanceResources(HINSTANCE hInstance);  // null for an unknown handle
const res::Dialog* FindDialogTemplate(HINSTANCE hInstance, LPCSTR name);
const res::Icon* FindIcon(HINSTANCE hInstance, LPCSTR name);

// GetModuleFileName reports the real path of the running program file unless overridden
// (tests and lxdict give the program folder they set up).
void SetModulePath(const std::string& path);
std::string ModulePath();  // the override, else the running program file (UTF-8)
// The module path as the program's Windows-1252 buffer of `size` bytes (its NUL included)
// holds it: the path itself when it fits and every character has a Windows-1252 form, else
// the same file through /proc/self/fd/N, an alias of its folder held open while the process
// lives, so that a program unpacked into a deep folder or one named in another script still
// finds its companions. Without either, the path cut to the buffer, and a note on standard
// error saying why.
std::string ModulePathForBuffer(std::size_t size);
// The same for any file (UTF-8 path): its Windows-1252 path when that fits in `size` bytes,
// else the path through an alias of its folder; empty when neither fits (a file name the
// program cannot spell).
std::string PathForBuffer(const std::string& path, std::size_t size);
// The path (UTF-8) that PathForBuffer was given for one it made through a folder alias, so that
// messages name the folder the user knows; any other path as it is.
std::string PathBehindAlias(const std::string& path);
// The profile functions' Windows directory: $XDG_CONFIG_HOME, else ~/.config, unless set.
void SetWindowsDirectory(const std::string& path);
std::string WindowsDirectory();
// The folder of the user's own data ($XDG_DATA_HOME, else ~/.local/share, unless set), where
// the user's own dictionaries are kept in lexaro/.
void SetUserDataDirectory(const std::string& path);
std::string UserDataDirectory();
// Whether anything has the name path (UTF-8): a file, a folder, a link (even a dangling one).
bool PathTaken(const std::string& path);
// Whether two paths (UTF-8) name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// Forgets every instance and override: the test driver's fresh start.
void ResetInstances();

}  // namespace lx
