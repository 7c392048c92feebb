// The script's tokens after preprocessing: #include, #define (object-like), #undef, #ifdef,
// #ifndef, #else, #endif and #pragma (ignored); macros are expanded as the tokens are made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resources/rc/rc.h"

namespace lxrc {

struct Token {
    enum class Kind { Identifier, Number, String, Punct, End };
    Kind kind = Kind::End;
    std::string text;  // an identifier's name, a punctuator, a string's Windows-1252 bytes
    std::int64_t number = 0;
    std::string file;
    int line = 0;
};

// Fills `tokens` (ending with an End token); on failure `error` reads "file:line: what".
bool Tokenize(std::string_view text, const std::string& fileName, const Options& options,
              std::vector<Token>& tokens, std::vector<std::string>& dependencies,
              std::string& error);

std::string Where(const Token& token);  // "file:line"

}  // namespace lxrc
