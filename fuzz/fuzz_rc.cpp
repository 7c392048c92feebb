// libFuzzer target over the resource compiler: the input is a script, compiled in memory
// (icons are not read) and, when it compiles, emitted as C++.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/scratch.h"
#include "resources/rc/rc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lxrc::Options options;
    options.readIcons = false;
    lxrc::Script script;
    std::string error;
    // As if beside the program's own script, so that its #include "resource.h" is found.
    if (lxrc::CompileScript(lxfuzz::Text(data, size), LEXARO_RC_DIR "/fuzz.rc", options, script,
                            error)) {
        lxrc::EmitModule(script, "fuzz.rc");
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
