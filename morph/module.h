// The contract between morph.cpp and the lttoolbox module (lexaro_lttoolbox.so), which alone
// links lttoolbox, ICU and libxml2 and is loaded at the first transducer a program asks for.
// Texts here are UTF-8 in lttoolbox's stream format; both sides are built together.
#pragma once

#include <cstdio>
#include <string>

namespace lx::morph::module {

inline constexpr int kVersion = 3;
inline constexpr char kFileName[] = "lexaro_lttoolbox.so";
inline constexpr char kEntryName[] = "lexaro_lttoolbox_module";

enum PassMode { kAnalysis = 0, kGeneration = 1, kPostgeneration = 2 };

struct Functions {
    int version;
    // The transducer read from an open file (at its start; the caller closes it), prepared for
    // the mode; null when lttoolbox refuses it.
    void* (*load)(std::FILE* file, int mode);
    void (*free)(void* transducer);
    // One pass over `input`; false when lttoolbox reports bad input.
    bool (*run)(void* transducer, const std::string& input, std::string& output);
    // The analysis file (analysis_format.h) of the analyser read from an open file; false with
    // the reason when lttoolbox cannot read it.
    bool (*compileAnalysis)(std::FILE* file, std::string& bytes, std::string& error);
};

}  // namespace lx::morph::module

// Exported by the module: its table of functions.
extern "C" const lx::morph::module::Functions* lexaro_lttoolbox_module();
