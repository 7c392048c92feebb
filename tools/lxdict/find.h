// `lxdict find`: words looked up in every dictionary of a configuration, as a terminal
// dictionary does.
#pragma once

#include <string>

namespace lxdict {

// argv[0] is "find"; returns 0 when every word was found somewhere, 1 when some word was found
// nowhere, 2 for wrong usage or when no dictionary can be read.
int RunFind(int argc, char** argv);

// The configuration beside the installed program, found from lxdict's own place: the program
// folder <prefix>/lib/lexaro beside <prefix>/bin, or the build tree's program folder.
std::string InstalledConfiguration();

}  // namespace lxdict
