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

// How `lxdict build --from apertium` reads a bilingual transducer.
struct ApertiumInput {
    bool invert = false;        // the right side becomes the headword
    std::string generator;      // the right side's language's *.autogen.bin, or empty
    std::string postgenerator;  // its *.autopgen.bin, or empty
    std::string order;          // weights that order each headword's translations, or empty
    // the parts of speech kept (the right side's first tag: n, vblex...); empty: all
    std::vector<std::string> partsOfSpeech;
};

// Apertium bilingual data in AT&T text form (the output of lt-print on an .autobil.bin): lemma
// pairs, the translations of one headword merged in a stable order. The left side is a plain
// lemma; the right side is the generator's citation form when a generator is given, the plain
// lemma otherwise. Prints a summary line on standard error.
ReadResult ReadApertiumAtt(const std::string& path, const ApertiumInput& how,
                           std::vector<SourceEntry>& out);
// Plain lemmas on both sides.
ReadResult ReadApertiumAtt(const std::string& path, bool invert, std::vector<SourceEntry>& out);

}  // namespace lxdict
