// Files that come with the program: the lttoolbox module and the hunspell helper. Private to
// morph/.
#pragma once

#include <string>
#include <vector>

namespace lx::morph {

// Where the companion file szName may be, in order: beside the program file, in the installed
// library folder, and the bare name (for the loader's run path; the caller decides whether a
// bare name is allowed).
std::vector<std::string> CompanionCandidates(const char* szName);

}  // namespace lx::morph
