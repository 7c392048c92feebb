// libFuzzer target over the profile reader: the input is a LEXARO.INI. Every section's keys are
// read, then one value is written and read back, and the other keys must keep their values.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/profile_values.h"
#include "fuzz/scratch.h"
#include "platform/winapi.h"

namespace {

constexpr char kKey[] = "FuzzKey";

bool IsFuzzKey(const std::string& /*section*/, const std::string& key) {
    return strcasecmp(key.c_str(), kKey) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    const std::string path = folder.Write("LEXARO.INI", lxfuzz::Text(data, size));
    std::string section = "Lexaro";
    const std::vector<std::string> before = lxfuzz::ProfileValues(path.c_str(), IsFuzzKey, section);
    if (WritePrivateProfileString(section.c_str(), kKey, "value", path.c_str())) {
        if (lxfuzz::ProfileValue(section, kKey, path.c_str()) != "value") {
            __builtin_trap();  // a write that succeeded must be read back
        }
        std::string ignored;
        if (lxfuzz::ProfileValues(path.c_str(), IsFuzzKey, ignored) != before) {
            __builtin_trap();  // and nothing else may change
        }
    }
    return 0;
}
