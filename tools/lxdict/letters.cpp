// Characters of source text, decoded, counted and named.
#include "tools/lxdict/letters.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/exchange/cp1252.h"

namespace lxdict {

std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& ch) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const std::size_t len = b0 < 0x80           ? 1
                            : (b0 >> 5) == 0x6  ? 2
                            : (b0 >> 4) == 0xE  ? 3
                            : (b0 >> 3) == 0x1E ? 4
                                                : 0;
    if (len == 0 || i + len > s.size()) {
        return 0;
    }
    ch = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        ch = (ch << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < kMin[len] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return 0;
    }
    return len;
}

namespace {

// Letters and signs that show as themselves: printable ASCII, and the alphabets up to U+1FFF
// without their combining marks. General punctuation (U+2000 on) holds the bidirectional
// controls, so it and everything above is named by code alone.
bool ShowsAsItself(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) {
        return true;
    }
    const bool combining = (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0x0483 && ch <= 0x0489);
    return ch >= 0xA1 && ch < 0x2000 && ch != 0xAD && !combining && ch != 0x061C;
}

std::string Code(char32_t ch) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
    return code;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string NameCharacter(char32_t ch) {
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
        if (n == maxChars) {
            return out + "...";
        }
        char32_t ch = 0;
        const std::size_t len = DecodeUtf8(text, i, ch);
        if (len == 0) {
            char byte[16];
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
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string s;
    for (std::size_t k = 0; k < byCount.size() && k < nNamed; ++k) {
        s += (k == 0 ? "" : ", ") + NameCharacter(byCount[k].second) + " " +
             std::to_string(byCount[k].first);
    }
    if (byCount.size() > nNamed) {
        s += " and " + std::to_string(byCount.size() - nNamed) + " others";
    }
    return s;
}

}  // namespace lxdict
