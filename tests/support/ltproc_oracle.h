// The oracle an analysis file must equal: Apertium's own analyser (`lt-proc -a -w`, analysis
// in the dictionary's case) on the transducer it was compiled from, for the analysis tests and
// the whole-word-list check.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "morph/morph.h"

namespace lxtest {

// The path of lt-proc, or empty when it is not installed.
std::string LtProcPath();

// lt-proc's tokens for each of `lines` (Windows-1252, one text each), as morph::Analyse gives
// them: surfaces and analyses in Windows-1252, in lt-proc's order, the unknown-word mark and
// analyses outside Windows-1252 left out. Nothing when lt-proc cannot be run.
std::optional<std::vector<std::vector<lx::morph::Token>>> LtProcTokens(
    const std::string& binPath, const std::vector<std::string>& lines,
    const std::string& scratchDir);

// A line's tokens in one line of text: `surface/analysis/analysis surface2 ...`.
std::string FormatTokens(const std::vector<lx::morph::Token>& tokens);

}  // namespace lxtest
