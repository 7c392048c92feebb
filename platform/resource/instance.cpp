// Instances, the module path and the Windows directory.
#include "platform/resource/instance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "platform/exchange/cp1252.h"
#include "platform/resource/icon.h"

namespace lx {
namespace {

// Instance handles start well above zero so that a stray small number is not taken for one.
constexpr std::uintptr_t kFirstInstance = 0x4000;

struct InstanceRegistry {
    std::vector<const res::Module*> modules;       // the handle is kFirstInstance + index
    std::optional<std::string> modulePath;         // SetModulePath's override
    std::optional<std::string> windowsDirectory;   // SetWindowsDirectory's override
    std::optional<std::string> userDataDirectory;  // SetUserDataDirectory's override
};

InstanceRegistry& Registry() {
    static InstanceRegistry registry;
    return registry;
}

// Resource names are matched ignoring case; a numeric id matches the name "#id".
bool NameMatches(const char* resourceName, LPCSTR wanted) {
    if (resourceName == nullptr) {
        return false;
    }
    if (IS_INTRESOURCE(wanted)) {
        const auto id = reinterpret_cast<std::uintptr_t>(wanted);
        return resourceName[0] == '#' && std::to_string(id) == resourceName + 1;
    }
    return Cp1252EqualNoCase(resourceName, wanted);
}

std::string RunningProgramPath() {
    std::string buffer(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

// "/proc/self/fd/N" for a folder, its descriptor kept open for the life of the process (and
// across the test driver's resets: the alias belongs to the process, not to an instance);
// empty when the folder cannot be opened or /proc is not there.
std::map<std::string, std::string>& FolderAliases() {
    static std::map<std::string, std::string> aliases;  // folder -> "/proc/self/fd/N"
    return aliases;
}

std::string FolderAlias(const std::string& folder) {
    std::map<std::string, std::string>& aliases = FolderAliases();
    const auto known = aliases.find(folder);
    if (known != aliases.end()) {
        return known->second;
    }
    const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const std::string alias = "/proc/self/fd/" + std::to_string(fd);
    if (access(alias.c_str(), F_OK) != 0) {
        close(fd);
        return {};
    }
    return aliases[folder] = alias;
}

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return ".";
}

}  // namespace

namespace res {

namespace {
const Module*& RegisteredProgram() {
    static const Module* program = nullptr;
    return program;
}
}  // namespace

void RegisterProgramResources(const Module* module) {
    RegisteredProgram() = module;
}

const Module* ProgramResources() {
    return RegisteredProgram();
}

}  // namespace res

HINSTANCE RegisterInstance(const res::Module* resources) {
    if (resources == nullptr) {
        return nullptr;
    }
    auto& modules = Registry().modules;
    std::size_t index = 0;
    while (index < modules.size() && modules[index] != resources) {
        ++index;
    }
    if (index == modules.size()) {
        modules.push_back(resources);
    }
    return reinterpret_cast<HINSTANCE>(kFirstInstance + index);
}

const res::Module* InstanceResources(HINSTANCE hInstance) {
    const auto value = reinterpret_cast<std::uintptr_t>(hInstance);
    const auto& modules = Registry().modules;
    if (value < kFirstInstance || value - kFirstInstance >= modules.size()) {
        return nullptr;
    }
    return modules[value - kFirstInstance];
}

const res::Dialog* FindDialogTemplate(HINSTANCE hInstance, LPCSTR name) {
    const res::Module* module = InstanceResources(hInstance);
    if (module == nullptr || name == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < module->dialogCount; ++i) {
        if (NameMatches(module->dialogs[i].name, name)) {
            return &module->dialogs[i];
        }
    }
    return nullptr;
}

const res::Icon* FindIcon(HINSTANCE hInstance, LPCSTR name) {
    const res::Module* module = InstanceResources(hInstance);
    if (module == nullptr || name == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < module->iconCount; ++i) {
        if (NameMatches(module->icons[i].name, name)) {
            return &module->icons[i];
        }
    }
    return nullptr;
}

const res::Icon* FindIconInAnyInstance(const char* name) {
    for (std::size_t i = 0; i < Registry().modules.size(); ++i) {
        const res::Icon* icon = FindIcon(reinterpret_cast<HINSTANCE>(kFirstInstance + i), name);
        if (icon != nullptr) {
            return icon;
        }
    }
    for (std::size_t i = 0; name != nullptr && i < kStandardIconCount; ++i) {
        if (NameMatches(kStandardIcons[i].name, name)) {
            return &kStandardIcons[i];
        }
    }
    return nullptr;
}

void SetModulePath(const std::string& path) {
    Registry().modulePath = path;
}

std::string ModulePath() {
    const auto& registry = Registry();
    return registry.modulePath ? *registry.modulePath : RunningProgramPath();
}

std::string PathForBuffer(const std::string& path, std::size_t size) {
    std::string cp1252;
    if (Utf8ToCp1252Strict(path, cp1252) && cp1252.size() < size) {
        return cp1252;
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash != 0) {
        const std::string alias = FolderAlias(path.substr(0, slash));
        if (!alias.empty() && Utf8ToCp1252Strict(alias + path.substr(slash), cp1252) &&
            cp1252.size() < size) {
            return cp1252;
        }
    }
    return {};
}

std::string PathBehindAlias(const std::string& path) {
    for (const auto& [folder, alias] : FolderAliases()) {
        if (path.size() > alias.size() && path.compare(0, alias.size(), alias) == 0 &&
            path[alias.size()] == '/') {
            return folder + path.substr(alias.size());
        }
    }
    return path;
}

std::string ModulePathForBuffer(std::size_t size) {
    const std::string path = ModulePath();
    const std::string fitting = size == 0 ? std::string() : PathForBuffer(path, size);
    if (size == 0 || !fitting.empty()) {
        return fitting;
    }
    static bool bTold = false;
    if (!bTold) {
        bTold = true;
        std::fprintf(stderr,
                     "lexaro: the program's path (%s) does not fit its %zu characters of "
                     "Windows-1252, and its folder cannot be reached by a shorter name; it may "
                     "not find its companion files\n",
                     path.c_str(), size - 1);
    }
    return Utf8ToCp1252(path).substr(0, size - 1);
}

void SetWindowsDirectory(const std::string& path) {
    Registry().windowsDirectory = path;
}

std::string WindowsDirectory() {
    const auto& registry = Registry();
    if (registry.windowsDirectory) {
        return *registry.windowsDirectory;
    }
    // A relative $XDG_CONFIG_HOME is invalid by its own convention and would depend on the
    // current directory, so it is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return config;
    }
    return HomeDirectory() + "/.config";
}

void SetUserDataDirectory(const std::string& path) {
    Registry().userDataDirectory = path;
}

std::string UserDataDirectory() {
    const auto& registry = Registry();
    if (registry.userDataDirectory) {
        return *registry.userDataDirectory;
    }
    // As with $XDG_CONFIG_HOME, a relative value is ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return data;
    }
    return HomeDirectory() + "/.local/share";
}

bool PathTaken(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat infoA {};
    struct stat infoB {};
    return stat(a.c_str(), &infoA) == 0 && stat(b.c_str(), &infoB) == 0 &&
           infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

void ResetInstances() {
    auto& registry = Registry();
    registry.modules.clear();
    registry.modulePath.reset();
    registry.windowsDirectory.reset();
    registry.userDataDirectory.reset();
    ResetIconHandles();
}

}  // namespace lx
