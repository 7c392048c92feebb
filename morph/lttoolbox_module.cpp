// lttoolbox's FSTProcessor behind the module's three functions.
//
// FSTProcessor reads and writes Apertium's stream format on C streams, so each pass feeds it
// one text from memory and reads its output back from a memory stream.
#include <lttoolbox/alphabet.h>
#include <lttoolbox/file_utils.h>
#include <lttoolbox/fst_processor.h>
#include <lttoolbox/input_file.h>
#include <lttoolbox/transducer.h>
#include <unicode/ustdio.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>

#include "morph/analysis_format.h"
#include "morph/module.h"

namespace {

using lx::morph::module::PassMode;

struct Processor {
    FSTProcessor fst;
    int mode = PassMode::kAnalysis;
};

bool Prepare(Processor& p) {
    switch (p.mode) {
        case PassMode::kAnalysis:
            p.fst.initAnalysis();
            // Lemmas in the dictionary's own case: `Etxean` and `ETXEAN` give `etxe`.
            p.fst.setDictionaryCaseMode(true);
            break;
        case PassMode::kGeneration:
            p.fst.initGeneration();
            break;
        default:
            p.fst.initPostgeneration();
            break;
    }
    return p.fst.valid();
}

void* Load(FILE* file, int mode) {
    auto* p = new Processor;
    p->mode = mode;
    bool ok = false;
    try {
        p->fst.load(file);
        ok = Prepare(*p);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        delete p;
        return nullptr;
    }
    return p;
}

void Free(void* transducer) {
    delete static_cast<Processor*>(transducer);
}

bool Pass(Processor& p, InputFile& input, UFILE* output) {
    try {
        if (p.mode == PassMode::kAnalysis) {
            p.fst.analysis(input, output);
        } else if (p.mode == PassMode::kGeneration) {
            p.fst.generation(input, output, gm_unknown);
        } else {
            p.fst.postgeneration(input, output);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool Run(void* transducer, const std::string& text, std::string& output) {
    // Ended by a line end: an input that ends inside a word leaves the processor's look-ahead
    // buffer holding that word, and the next pass would read it again.
    std::string in = text + '\n';
    FILE* inFile = fmemopen(in.data(), in.size(), "rb");
    if (inFile == nullptr) {
        return false;
    }
    InputFile input;
    input.wrap(inFile);  // owned by `input` from here
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* outFile = open_memstream(&buffer, &size);
    if (outFile == nullptr) {
        return false;
    }
    UFILE* uout = u_finit(outFile, nullptr, "UTF-8");
    bool ok = uout != nullptr && Pass(*static_cast<Processor*>(transducer), input, uout);
    if (uout != nullptr) {
        u_fclose(uout);  // flushes; the FILE stays ours
    }
    std::fclose(outFile);
    output.assign(buffer, size);
    std::free(buffer);
    if (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return ok;
}

// --- The analyser compiler: an analysis file from lttoolbox's transducers. ---

using lx::morph::AnalysisModel;
using lx::morph::SectionKind;

std::string Utf8Of(const UString& s) {
    std::string out;
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &n, s.data(), static_cast<int32_t>(s.size()), &status);
    out.resize(static_cast<std::size_t>(n));
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), n, &n, s.data(), static_cast<int32_t>(s.size()), &status);
    return U_SUCCESS(status) ? out : std::string();
}

// How the analyser ends a word of a section, by the suffix of the section's name.
bool KindOf(const UString& name, SectionKind& kind) {
    const struct {
        const char16_t* suffix;
        SectionKind kind;
    } kinds[] = {{u"@standard", SectionKind::Standard},
                 {u"@inconditional", SectionKind::Inconditional},
                 {u"@postblank", SectionKind::Postblank},
                 {u"@preblank", SectionKind::Preblank}};
    for (const auto& k : kinds) {
        const UString suffix(k.suffix);
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

// One section's states, numbered from `base`, with the arcs a text can take: inputs that are
// characters or empty (a text never holds a tag).
void AddSection(Transducer& t, Alphabet& alphabet, std::uint32_t section, AnalysisModel& model) {
    const auto base = static_cast<std::uint32_t>(model.states.size());
    int nStates = t.getInitial() + 1;
    auto& transitions = t.getTransitions();
    for (const auto& [state, arcs] : transitions) {
        nStates = std::max(nStates, state + 1);
        for (const auto& [tag, to] : arcs) {
            nStates = std::max(nStates, to.first + 1);
        }
    }
    const std::map<int, double> finals = t.getFinals();
    for (const auto& [state, weight] : finals) {
        nStates = std::max(nStates, state + 1);
    }
    model.states.resize(base + static_cast<std::size_t>(nStates));
    for (int s = 0; s < nStates; ++s) {
        model.states[base + s].section = section;
    }
    for (const auto& [state, weight] : finals) {
        model.states[base + state].finalWeight = weight;
    }
    for (const auto& [state, arcs] : transitions) {
        for (const auto& [tag, to] : arcs) {
            const std::pair<int32_t, int32_t>& io = alphabet.decode(tag);
            if (io.first < 0) {
                continue;
            }
            model.states[base + state].arcs.push_back(
                {io.first, io.second, base + static_cast<std::uint32_t>(to.first), to.second});
        }
    }
    model.sections.push_back({base + static_cast<std::uint32_t>(t.getInitial()), SectionKind{}});
}

bool CompileAnalysis(FILE* file, std::string& bytes, std::string& error) {
    std::set<UChar32> letters;
    Alphabet alphabet;
    std::map<UString, Transducer> sections;
    try {
        readTransducerSet(file, letters, alphabet, sections);
    } catch (const std::exception& e) {
        error = std::string("lttoolbox cannot read it: ") + e.what();
        return false;
    }
    AnalysisModel model;
    model.letters.assign(letters.begin(), letters.end());
    for (int32_t k = 1; k <= alphabet.size(); ++k) {
        UString tag;
        alphabet.getSymbol(tag, -k);
        model.tags.push_back(Utf8Of(tag));
    }
    // In the order of their names, as the analyser starts them.
    for (auto& [name, t] : sections) {
        SectionKind kind{};
        if (!KindOf(name, kind)) {
            error = "a section of a kind the analyser does not know: " + Utf8Of(name);
            return false;
        }
        AddSection(t, alphabet, static_cast<std::uint32_t>(model.sections.size()), model);
        model.sections.back().kind = kind;
    }
    if (model.sections.empty()) {
        error = "no transducer in it";
        return false;
    }
    bytes = lx::morph::EncodeAnalysis(model);
    return true;
}

const lx::morph::module::Functions kFunctions = {lx::morph::module::kVersion, Load, Free, Run,
                                                 CompileAnalysis};

}  // namespace

extern "C" const lx::morph::module::Functions* lexaro_lttoolbox_module() {
    return &kFunctions;
}
