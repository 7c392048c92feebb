// libFuzzer target over `lxdict check` (and the inspection that info and dump start with): the
// input is a dictionary file, inspected as the program's open does, then, when the program
// would take it, read whole through the engine as a producer checks what it made.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/lxdict/examine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    const std::string path = folder.Write("check.dic", lxfuzz::Text(data, size));
    lxdict::Inspection f;
    if (!lxdict::InspectFile(path, f)) {
        if (f.reason.empty()) {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    lxdict::CheckDictionary(f);
    return 0;
}
