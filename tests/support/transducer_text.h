// Transducer text as lt-print spells it, for the Apertium converter's tests and benchmark:
// arcs "from TAB to TAB input TAB output TAB weight", then the final states.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lxtest {

using SymbolPairs = std::vector<std::pair<std::string, std::string>>;

// A section of paths from state 0, each path a chain of arcs of its own, one symbol pair an arc.
class TransducerText {
  public:
    void AddPath(const SymbolPairs& symbols);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    int nNextState_ = 1;
};

// One path alone in a section.
std::string Chain(const SymbolPairs& symbols);
}  // namespace lxtest
