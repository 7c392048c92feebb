/*
 * Converts text between Windows-1252 and UTF-8 by way of Unicode code points, and folds
 * Windows-1252 letters to upper case. Going out, each byte becomes a code point and is appended as
 * UTF-8. Coming in, one shared loop decodes a sequence, maps it to a byte and leaves failures to a
 * callback, which either puts in a substitute or stops the conversion. Both directions read the
 * same constant table, so they stay inverse to each other.
 */
#include "platform/exchange/cp1252.h"

#include <array>
#include <cstdint>

namespace lx {
namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // 0x20AC gives E2 82 AC: the top 4 bits, then 6, then 6.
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

// pos must be below text.size(), as the lead byte is read unchecked. On a result of 0, ch may hold
// a partial value.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& ch) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        ch = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // 0xC0 and 0xC1 are refused as leads because they could only start overlong forms of
        // ASCII.
        length = 2, ch = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, ch = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, ch = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which indexes text without a check of its own.
    if (text.size() - pos < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        ch = (ch << 6) | (next & 0x3F);
    }
    // These pass the bit tests above: E0 80 AF decodes to 0x2F, below the minimum of 0x800, and F4
    // 90 80 80 to 0x110000.
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return 0;
    }
    return length;
}

char32_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

int UnicodeToCp1252(char32_t ch) {
    // 0x80 to 0x9F must go through the table: 0x81 is found there, but 0x80 is not and gives -1.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        return static_cast<int>(ch);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) {
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    }
    return out;
}

namespace {

// Converts character by character; a character that Windows-1252 lacks, or a malformed
// sequence, goes to onBad(offset, out), which says whether to go on. A malformed sequence
// costs its lead byte only, so what follows is read afresh.
template <typename OnBad>
bool ConvertUtf8(std::string_view utf8, std::string& out, OnBad onBad) {
    // One byte out for each byte in is the most this needs, provided onBad appends no more than
    // one.
    out.reserve(out.size() + utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t ch = 0;
        const std::size_t length = DecodeUtf8(utf8, pos, ch);
        const int byte = length == 0 ? -1 : UnicodeToCp1252(ch);
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else if (!onBad(pos, out)) {
            return false;
        }
        pos += length == 0 ? 1 : length;
    }
    return true;
}

}  // namespace

std::size_t FirstMalformedUtf8(std::string_view utf8) {
    char32_t ch = 0;
    // A zero length returns before the step is taken, so pos always advances.
    for (std::size_t pos = 0, length; pos < utf8.size(); pos += length) {
        length = DecodeUtf8(utf8, pos, ch);
        if (length == 0) {
            return pos;
        }
    }
    return std::string_view::npos;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    ConvertUtf8(utf8, out, [](std::size_t, std::string& text) {
        text += '?';
        return true;
    });
    return out;
}

bool Utf8ToCp1252Strict(std::string_view utf8, std::string& out, std::size_t* errorOffset) {
    // The loop appends, so old contents must go first; utf8 must therefore not point into out.
    out.clear();
    return ConvertUtf8(utf8, out, [errorOffset](std::size_t offset, std::string&) {
        if (errorOffset != nullptr) {
            *errorOffset = offset;
        }
        return false;
    });
}

unsigned char Cp1252ToUpper(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z') {
        return static_cast<unsigned char>(byte - 0x20);
    }
    switch (byte) {
        case 0x9A:  // s caron
        case 0x9C:  // oe
        case 0x9E:  // z caron
            return static_cast<unsigned char>(byte - 0x10);
        case 0xFF:  // y diaeresis
            // Subtracting 0x20 would give 0xDF, the sharp s.
            return 0x9F;
        default:
            break;
    }
    // The accented lower-case letters, but not the division sign; sharp s has no capital here.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) {
        // 0xE9 becomes 0xC9; 0xF7 would have become 0xD7, the multiplication sign.
        return static_cast<unsigned char>(byte - 0x20);
    }
    return byte;
}

bool Cp1252EqualNoCase(std::string_view a, std::string_view b) {
    // One byte is one character here, so texts of different sizes cannot match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Cp1252ToUpper(static_cast<unsigned char>(a[i])) !=
            Cp1252ToUpper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace lx
