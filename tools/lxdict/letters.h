// Characters of source text as lxdict's readers report them: decoded from UTF-8, counted when
// Windows-1252 cannot hold them, and named safely in messages.
#pragma once

#include "platform/exchange/cp1252.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace lxdict {

// The platform's UTF-8 steps, which the readers use by these names.
using lx::AppendUtf8;
using lx::DecodeUtf8;

// A character for a message: "ř (U+0159)" for a letter that a terminal shows as it is, the code
// alone ("U+001B", "U+202E") for controls, format and bidirectional marks, which would act on
// the terminal or reorder the line instead of showing.
std::string NameCharacter(char32_t ch);

// Text from a source file quoted in a message: printable ASCII and letters as they are, every
// control or format character and every malformed byte by its code ("U+001B", "byte 0xFF"),
// and at most maxChars characters, with "..." after a longer text.
std::string SafeQuote(std::string_view text, std::size_t maxChars = 40);

// The characters outside Windows-1252 that made entries be left out, by count.
class LetterTally {
  public:
    // Counts each character of utf8 that Windows-1252 has no byte for (a malformed byte is not
    // counted here: it is no character).
    void Add(std::string_view utf8);
    bool Empty() const { return counts_.empty(); }
    // "ř (U+0159) 12, ě (U+011B) 3 and 4 others", the commonest first.
    std::string Summary(std::size_t nNamed = 6) const;

  private:
    std::map<char32_t, std::size_t> counts_;
};

}  // namespace lxdict
