// libFuzzer target over the settings as the program keeps them: the input is the user's
// LEXARO.INI, read at start (LoadSettings: one batch of reads) and saved at exit (SaveSettings:
// one batch of four writes, one replace of the file). The save must keep every other key, and
// the next start must read what was saved.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "fuzz/profile_values.h"
#include "fuzz/scratch.h"
#include "platform/headless/testdriver.h"
#include "platform/resource/instance.h"
#include "resources/program_resources.h"

namespace {

struct Program {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    // The scratch folder is the user's settings folder, where LEXARO.INI is looked for.
    lx::test::Driver driver{folder.path() + "/LEXARO.EXE", folder.path()};
    std::string path = folder.path() + "/" + kSettingsFile;
    Program() {
        hInst = lx::RegisterInstance(&lx::res::kProgramResources);
        InitPaths();
    }
};

// The four keys of the settings' section, which the save writes.
bool IsSetting(const std::string& section, const std::string& key) {
    if (strcasecmp(section.c_str(), szSection) != 0) {
        return false;
    }
    for (const char* name : {szKeyX, szKeyY, szKeyOnTop, szKeyLastLanguage}) {
        if (strcasecmp(key.c_str(), name) == 0) {
            return true;
        }
    }
    return false;
}

struct Settings {
    short x;
    short y;
    BOOL onTop;
    std::string language;
    bool operator==(const Settings&) const = default;
};

// What a start reads. A value is read trimmed, so a language cut short at a blank reads back
// without it.
Settings Loaded() {
    LoadSettings();
    std::string language = szLanguage;
    language.erase(language.find_last_not_of(" \t\r") + 1);
    return {xPos, yPos, bAlwaysOnTop, language};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program* program = new Program();
    program->folder.Write(kSettingsFile, lxfuzz::Text(data, size));
    const char* file = program->path.c_str();
    std::string ignored;
    const std::vector<std::string> before = lxfuzz::ProfileValues(file, IsSetting, ignored);
    const Settings loaded = Loaded();
    SaveSettings();
    if (lxfuzz::ProfileValues(file, IsSetting, ignored) != before) {
        __builtin_trap();  // the save changed another key
    }
    if (Loaded() != loaded) {
        __builtin_trap();  // the next start reads other settings than were saved
    }
    return 0;
}
