// Characters of source text, decoded, counted and named.
#include "tools/lxdict/letters.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/exchange/cp1252.h"

namespace lxdict {

namespace {

// Letters and signs that show as themselves: printable ASCII, and the alphabets up to U+1FFF
// without their combining marks. General punctuation (U+2000 on) holds the bidirectional
// controls, so it and everything above is named by code alone.
bool ShowsAsItself(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) {
        return true;
    }
    const bool combining = (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0x0483 && ch <= 0x0489);
    // Starting at 0xA1 leaves out the controls from 0x80 and the no-break space. 0xAD is the soft
    // hyphen and 0x061C the Arabic letter mark, both invisible.
    return ch >= 0xA1 && ch < 0x2000 && ch != 0xAD && !combining && ch != 0x061C;
}

std::string Code(char32_t ch) {
    char code[16];
    // At least four digits, more when needed: 0x1B gives U+001B, 0x1F600 gives U+1F600.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
    return code;
}

}  // namespace

std::string NameCharacter(char32_t ch) {
    // A combining mark also gets its code alone, since it would attach itself to the character
    // before it.
    if (!ShowsAsItself(ch)) {
        return Code(ch);
    }
    std::string s;
    AppendUtf8(s, ch);
    return s + " (" + Code(ch) + ")";
}

std::string SafeQuote(std::string_view text, std::size_t maxChars) {
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        // Tested only while text remains, so a text of exactly maxChars characters gets no "...".
        // A character written as its code counts as one, so the result can be longer than
        // maxChars.
        if (n == maxChars) {
            return out + "...";
        }
        char32_t ch = 0;
        const std::size_t len = DecodeUtf8(text, i, ch);
        if (len == 0) {
            char byte[16];
            // The cast keeps a byte such as 0xFF from being sign-extended to 0xFFFFFFFF.
            std::snprintf(byte, sizeof byte, "<byte 0x%02X>", static_cast<unsigned char>(text[i]));
            out += byte;
            ++i;
            continue;
        }
        if (ShowsAsItself(ch)) {
            out.append(text.substr(i, len));
        } else {
            out += '<';
            out += Code(ch);
            out += '>';
        }
        i += len;
    }
    return out;
}

void LetterTally::Add(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t ch = 0;
        const std::size_t len = DecodeUtf8(utf8, i, ch);
        if (len == 0) {
            // Steps over a single byte, so decoding picks up again at the next valid character.
            ++i;
            continue;
        }
        if (lx::UnicodeToCp1252(ch) < 0) {
            ++counts_[ch];
        }
        i += len;
    }
}

std::string LetterTally::Summary(std::size_t nNamed) const {
    std::vector<std::pair<std::size_t, char32_t>> byCount;
    for (const auto& [ch, n] : counts_) {
        byCount.emplace_back(n, ch);
    }
    // The map yields characters in code order and the stable sort keeps that order among equal
    // counts, so the same input gives the same message.
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string s;
    for (std::size_t k = 0; k < byCount.size() && k < nNamed; ++k) {
        s += (k == 0 ? "" : ", ") + NameCharacter(byCount[k].second) + " " +
             std::to_string(byCount[k].first);
    }
    if (byCount.size() > nNamed) {
        // Counts the distinct characters not named, not their occurrences: 8 different ones with
        // nNamed 6 give "and 2 others".
        s += " and " + std::to_string(byCount.size() - nNamed) + " others";
    }
    return s;
}

}  // namespace lxdict
