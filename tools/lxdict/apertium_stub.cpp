// Stands in for the Apertium reader until its own source is part of the build.
#include "tools/lxdict/sources.h"

namespace lxdict {

ReadResult ReadApertiumAtt(const std::string& path, bool, std::vector<SourceEntry>&) {
    return {false, path + ": reading Apertium data is not built yet"};
}

}  // namespace lxdict
