// Entries read from a source file for `lxdict build`, before sorting and encoding.
#pragma once

#include <string>
#include <vector>

namespace lxdict {

struct SourceEntry {
    std::string headword;            // UTF-8
    std::vector<std::string> items;  // UTF-8, in order
    std::string file;                // where it came from, for error messages
    int line;
};

struct ReadResult {
    bool ok;
    std::string error;  // "FILE:LINE: reason" when !ok
};

// Apertium bilingual data in AT&T text form (the output of lt-print on an .autobil.bin):
// plain lemma pairs without tags, the translations of one headword merged in a stable order.
// With invert, the right side becomes the headword.
ReadResult ReadApertiumAtt(const std::string& path, bool invert, std::vector<SourceEntry>& out);

}  // namespace lxdict
