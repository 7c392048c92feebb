// The one converter between the program's Windows-1252 texts and the UTF-8 of the system
// (display, clipboard, command line, file names).
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 controls of the same value, so every byte string survives a round trip through UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lx {

// The Unicode character of a Windows-1252 byte.
char32_t Cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a Unicode character, or -1 when it has none.
int UnicodeToCp1252(char32_t ch);

std::string Cp1252ToUtf8(std::string_view cp1252);

// Lossy: a character outside Windows-1252 becomes one '?', and so does each byte of malformed
// UTF-8 that cannot be read as part of a character.
std::string Utf8ToCp1252(std::string_view utf8);

// Strict: fails on a character outside Windows-1252 or malformed UTF-8, leaving `out`
// unspecified and, when given, `errorOffset` at the byte where the offending sequence starts.
bool Utf8ToCp1252Strict(std::string_view utf8, std::string& out,
                        std::size_t* errorOffset = nullptr);

// One UTF-8 sequence at text[pos]: its length, or 0 when it is malformed (bad lead byte,
// missing continuation, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& ch);
// Appends the UTF-8 of ch, a character (not a surrogate, at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t ch);

// The offset of the first byte that is not part of well-formed UTF-8 (bad lead byte, missing
// continuation, overlong form, surrogate, beyond U+10FFFF); npos when there is none.
std::size_t FirstMalformedUtf8(std::string_view utf8);

// Case folding of Windows-1252 letters (ASCII and the accented letters of the upper half),
// used wherever Windows compares names ignoring case.
unsigned char Cp1252ToUpper(unsigned char byte);
bool Cp1252EqualNoCase(std::string_view a, std::string_view b);

}  // namespace lx
