// `lxdict lookup`: the main dialog's look-up, run by the program's own code on the headless
// layer, printed as rows, selection, translations and result.
#pragma once

namespace lxdict {

// argv[0] is "lookup"; returns the process exit code (2 for wrong usage or a refused file).
int RunLookup(int argc, char** argv);

}  // namespace lxdict
