// Stands in for `lxdict lookup` until its own source is part of the build.
#include <cstdio>

#include "tools/lxdict/lookup.h"

namespace lxdict {

int RunLookup(int, char**) {
    std::fputs("lxdict lookup: not built yet\n", stderr);
    return 2;
}

}  // namespace lxdict
