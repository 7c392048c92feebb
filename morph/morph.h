// Word forms through lttoolbox: the one module that includes its headers.
//
// Apertium's compiled transducers (.bin) analyse a surface word into lemmas with tags
// (`etxean` -> `etxe<n>+a<det><art><sg>+an<post>`) and generate a surface word from a lemma
// with tags (`chico<n><f><sg>` -> `chica`). Texts cross this module's edge in Windows-1252, as
// everywhere in the program; inside they are UTF-8, as lttoolbox reads and writes them.
//
// A transducer is loaded at its first use (LazyTransducer), so a program that never needs one
// never reads the file; lttoolbox itself lives in the module lexaro_lttoolbox.so, loaded with
// the first transducer. A missing or unreadable file, one that is no regular file (a pipe would
// keep the program waiting), one without lttoolbox's signature, or a
// missing module means "no transducer". (lttoolbox does not check a file's end while loading
// it: a damaged file that keeps the signature may take long to load or analyse wrongly.)
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::morph {

enum class Mode {
    Analysis,        // *.automorf.bin: surface word -> lemmas with tags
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
