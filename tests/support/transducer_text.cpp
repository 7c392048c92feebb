/*
 * Spells paths as arc lines; the state counter runs on between calls, so two paths of two symbols
 * become 0-1-2 and 0-3-4.
 */
#include "tests/support/transducer_text.h"

namespace lxtest {

void TransducerText::AddPath(const SymbolPairs& symbols) {
    int from = 0;
    for (const auto& [in, out] : symbols) {
        text_ += std::to_string(from) + "\t" + std::to_string(nNextState_) + "\t" + in + "\t" +
                 out + "\t0.000000\t\n";
        from = nNextState_++;
    }
    // With no symbols, from is still 0, so the start state itself becomes final.
    text_ += std::to_string(from) + "\t0.000000\n";
}

std::string Chain(const SymbolPairs& symbols) {
    TransducerText t;
    t.AddPath(symbols);
    return t.text();
}

}  // namespace lxtest
