// `lxdict compile-analyser BIN OUT`: an analysis file from an Apertium analyser, made at build
// time for every analyser the program folder holds, and by a user for an analyser of their own.
// The compiling is morph's (through the lttoolbox module); here only the arguments and the
// answer.
#include <cstdio>
#include <string>

#include "morph/morph.h"
#include "tools/lxdict/cli.h"

namespace lxdict {

int RunCompileAnalyser(int argc, char** argv) {
    if (argc != 3) {
        return UsageError("compile-analyser takes an analyser and an output file",
                          "compile-analyser");
    }
    const std::string bin = argv[1];
    const std::string out = argv[2];
    if (bin == out) {
        return UsageError("the output may not be the analyser itself", "compile-analyser");
    }
    std::string error;
    if (!lx::morph::CompileAnalyser(bin, out, error)) {
        std::fprintf(stderr, "lxdict compile-analyser: %s: %s\n", ForErrorTerminal(bin).c_str(),
                     ForErrorTerminal(error).c_str());
        return kExitProblems;
    }
    return kExitOk;
}

}  // namespace lxdict
