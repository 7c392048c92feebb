// Word forms: the one module that owns analysis and generation.
//
// An analyser turns a surface word into lemmas with tags (`etxean` ->
// `etxe<n>+a<det><art><sg>+an<post>`); it is an analysis file (analysis_format.h) compiled at
// build time from Apertium's transducer (*.automorf.bin) by CompileAnalyser, and read in place,
// checked, with nothing built at load: it answers as Apertium's analyser answers (in the
// dictionary's case). A generator makes a surface word from a lemma with tags
// (`chico<n><f><sg>` -> `chica`) through lttoolbox itself, in the module lexaro_lttoolbox.so,
// which only the build's dictionary converter loads. Texts cross this module's edge in
// Windows-1252, as everywhere in the program.
//
// A transducer is loaded at its first use (LazyTransducer), so a program that never needs one
// never reads the file. A missing or unreadable file, one that is no regular file (a pipe would
// keep the program waiting), a damaged or foreign analysis file, or (for generation) a file
// without lttoolbox's signature or a missing module means "no transducer". A damaged analysis
// file that passes the header's checks analyses some words wrongly or not at all, within fixed
// bounds of time and memory (analysis.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::morph {

enum class Mode {
    Analysis,        // an analysis file: surface word -> lemmas with tags
    Generation,      // *.autogen.bin: lemma with tags -> surface word
    Postgeneration,  // *.autopgen.bin: the generator's output -> its final spelling
};

struct Transducer;  // a loaded transducer, ready for its mode
struct TransducerDeleter {
    void operator()(Transducer* p) const;
};
using TransducerPtr = std::unique_ptr<Transducer, TransducerDeleter>;

// The transducer in `path` (a UTF-8 file name), or null when it cannot be loaded.
TransducerPtr LoadTransducer(const std::string& path, Mode mode);

// Compiles Apertium's analyser `binPath` (*.automorf.bin) into the analysis file `outPath`
// (replaced whole), through the lttoolbox module; false with the reason otherwise.
bool CompileAnalyser(const std::string& binPath, const std::string& outPath, std::string& error);

// A transducer named now and loaded when first asked for.
struct LazyTransducer {
    std::string path;  // UTF-8 file name; empty means none
    Mode mode = Mode::Analysis;
    bool bTried = false;  // the load was attempted (successfully or not)
    TransducerPtr loaded;
};
// The loaded transducer, loading it at the first call; null when there is none.
Transducer* Get(LazyTransducer& lazy);

// One token of the analysed text with its analyses in the analyser's order, each a lexical
// form with its tags (`etxe<n>+a<det><art><sg>+an<post>`). An unknown word has none.
struct Token {
    std::string surface;
    std::vector<std::string> analyses;
};
// The analyses of each word of `cp1252Text`. Analyses that Windows-1252 cannot hold are left
// out. Empty when `analyser` is not in analysis mode.
std::vector<Token> Analyse(Transducer& analyser, std::string_view cp1252Text);

// The lemma of one analysis without its tags: the first part of a `+` joined compound, with a
// multiword's invariable tail (`take<vblex><past># out` -> `take out`) put back.
std::string LemmaOf(std::string_view analysis);

// The lemmas to try for `cp1252Text`, each once: for several words, first their first lemmas
// joined by spaces (a multiword's dictionary form: `musua eman` -> `musu eman`), then the first
// word's lemmas in the analyser's order.
std::vector<std::string> Lemmas(Transducer& analyser, std::string_view cp1252Text);

// The surface form of `lemmaAndTags` (`chico<n><f><sg>`), passed through `postgenerator` when
// given; nothing when the generator does not know the form or the result is not Windows-1252.
std::optional<std::string> Generate(Transducer& generator, Transducer* postgenerator,
                                    std::string_view cp1252LemmaAndTags);

}  // namespace lx::morph
