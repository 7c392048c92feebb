// Stands in for the Apertium reader until its own source is part of the build.
#include "tools/lxdict/sources.h"

namespace lxdict {

ReadResult ReadApertiumAtt(const std::string& path, const ApertiumInput&,
                           std::vector<SourceEntry>&) {
    return {false, path + ": reading Apertium data is not built yet"};
}

ReadResult ReadApertiumAtt(const std::string& path, bool invert, std::vector<SourceEntry>& out) {
    ApertiumInput how;
    how.invert = invert;
    return ReadApertiumAtt(path, how, out);
}

}  // namespace lxdict
