// What the profile targets read of a LEXARO.INI to tell that a write changed nothing else: every
// key's value, section by section, through the profile's own calls.
#pragma once

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/winapi.h"

namespace lxfuzz {

// The names of the sections (section null) or of one section's keys.
inline std::vector<std::string> ProfileNames(const char* section, const char* file) {
    static char buffer[4096];
    const int n = GetPrivateProfileString(section, nullptr, "", buffer, sizeof buffer, file);
    std::vector<std::string> names;
    for (int at = 0; at < n; at += static_cast<int>(std::strlen(buffer + at)) + 1) {
        names.emplace_back(buffer + at);
    }
    return names;
}

inline std::string ProfileValue(const std::string& section, const std::string& key,
                                const char* file) {
    char value[256];
    GetPrivateProfileString(section.c_str(), key.c_str(), "\x01", value, sizeof value, file);
    GetPrivateProfileInt(section.c_str(), key.c_str(), 0, file);
    return value;
}

// A listed name as it is looked up: trimmed (a NUL inside a key's name splits it in the list:
// "\rFuzzKey" may be one of the parts).
inline std::string TrimmedName(const std::string& name) {
    const std::size_t first = name.find_first_not_of(" \t\r");
    const std::size_t last = name.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : name.substr(first, last - first + 1);
}

// Every key's value, section by section, but those that written(section, key) says a write
// may change (both names trimmed); lastSection gets the last section's name.
template <typename Written>
std::vector<std::string> ProfileValues(const char* file, Written written,
                                       std::string& lastSection) {
    std::vector<std::string> values;
    for (const std::string& section : ProfileNames(nullptr, file)) {
        lastSection = section;
        for (const std::string& key : ProfileNames(section.c_str(), file)) {
            if (!written(TrimmedName(section), TrimmedName(key))) {
                values.push_back(section + "\n" + key + "\n" + ProfileValue(section, key, file));
            }
        }
    }
    return values;
}

}  // namespace lxfuzz
