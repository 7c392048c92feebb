// lttoolbox's FSTProcessor behind the module's three functions.
//
// FSTProcessor reads and writes Apertium's stream format on C streams, so each pass feeds it
// one text from memory and reads its output back from a memory stream.
#include <lttoolbox/fst_processor.h>
#include <lttoolbox/input_file.h>
#include <unicode/ustdio.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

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

const lx::morph::module::Functions kFunctions = {lx::morph::module::kVersion, Load, Free, Run};

}  // namespace

extern "C" const lx::morph::module::Functions* lexaro_lttoolbox_module() {
    return &kFunctions;
}
