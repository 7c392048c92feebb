// libFuzzer target over the profile reader: the input is a LEXARO.INI. Every section's keys are
// read, then one value is written and read back, and the other keys must keep their values.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/winapi.h"

namespace {

constexpr char kKey[] = "FuzzKey";

std::vector<std::string> Names(const char* section, const char* file) {
    static char buffer[4096];
    const int n = GetPrivateProfileString(section, nullptr, "", buffer, sizeof buffer, file);
    std::vector<std::string> names;
    for (int at = 0; at < n; at += static_cast<int>(std::strlen(buffer + at)) + 1) {
        names.emplace_back(buffer + at);
    }
    return names;
}

std::string Value(const std::string& section, const std::string& key, const char* file) {
    char value[256];
    GetPrivateProfileString(section.c_str(), key.c_str(), "\x01", value, sizeof value, file);
    GetPrivateProfileInt(section.c_str(), key.c_str(), 0, file);
    return value;
}

// Every key's value, section by section, leaving out the key the target writes.
std::vector<std::string> Values(const char* file, std::string& lastSection) {
    std::vector<std::string> values;
    for (const std::string& section : Names(nullptr, file)) {
        lastSection = section;
        for (const std::string& key : Names(section.c_str(), file)) {
            // A listed name is looked up trimmed (a NUL inside a key's name splits it in the
            // list: "\rFuzzKey" may be one of the parts).
            const std::size_t first = key.find_first_not_of(" \t\r");
            const std::size_t last = key.find_last_not_of(" \t\r");
            const std::string trimmed =
                first == std::string::npos ? "" : key.substr(first, last - first + 1);
            if (strcasecmp(trimmed.c_str(), kKey) != 0) {
                values.push_back(section + "\n" + key + "\n" + Value(section, key, file));
            }
        }
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    const std::string path = folder.Write("LEXARO.INI", lxfuzz::Text(data, size));
    std::string section = "Lexaro";
    const std::vector<std::string> before = Values(path.c_str(), section);
    if (WritePrivateProfileString(section.c_str(), kKey, "value", path.c_str())) {
        if (Value(section, kKey, path.c_str()) != "value") {
            __builtin_trap();  // a write that succeeded must be read back
        }
        std::string ignored;
        if (Values(path.c_str(), ignored) != before) {
            __builtin_trap();  // and nothing else may change
        }
    }
    return 0;
}
