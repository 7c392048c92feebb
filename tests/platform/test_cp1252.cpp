#include <gtest/gtest.h>

#include <string>

#include "platform/exchange/cp1252.h"

namespace {

std::string Hex(const std::string& bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        out += buffer;
    }
    return out;
}

// The upper half's irregular part, and a few plain characters around it.
TEST(Cp1252, BytesMapToTheirCharactersAndBack) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\u20AC"},  // euro sign
        {0x82, "\u201A"},
        {0x83, "\u0192"},
        {0x85, "\u2026"},
        {0x8A, "\u0160"},
        {0x8C, "\u0152"},
        {0x8E, "\u017D"},
        {0x91, "\u2018"},
        {0x92, "\u2019"},
        {0x93, "\u201C"},
        {0x94, "\u201D"},
        {0x96, "\u2013"},
        {0x97, "\u2014"},
        {0x99, "\u2122"},
        {0x9A, "\u0161"},
        {0x9C, "\u0153"},
        {0x9E, "\u017E"},
        {0x9F, "\u0178"},
        {0xA0, "\u00A0"},
        {0xA9, "\u00A9"},
        {0xD1, "\u00D1"},
        {0xE9, "\u00E9"},
        {0xFF, "\u00FF"},
        // The five bytes the code page leaves undefined stand for the C1 controls.
        {0x81, "\xC2\x81"},
        {0x8D, "\xC2\x8D"},
        {0x8F, "\xC2\x8F"},
        {0x90, "\xC2\x90"},
        {0x9D, "\xC2\x9D"},
    };
    for (const Case& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(lx::Cp1252ToUtf8(byte), c.utf8) << "byte " << Hex(byte);
        EXPECT_EQ(lx::Utf8ToCp1252(c.utf8), byte) << "byte " << Hex(byte);
        std::string strict;
        EXPECT_TRUE(lx::Utf8ToCp1252Strict(c.utf8, strict)) << "byte " << Hex(byte);
        EXPECT_EQ(strict, byte) << "byte " << Hex(byte);
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    all += '\0';
    std::string back;
    ASSERT_TRUE(lx::Utf8ToCp1252Strict(lx::Cp1252ToUtf8(all), back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(lx::Utf8ToCp1252(lx::Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, LossyConversionMarksWhatItCannotRead) {
    struct Case {
        const char* utf8;
        const char* cp1252;
    };
    const Case cases[] = {
        // characters outside the code page
        {"a\u0100b", "a?b"},
        {"\u65E5\u672C", "??"},
        {"x\U0001F600y", "x?y"},
        {"\u20AC\u2030", "\x80\x89"},
        // malformed UTF-8: a lone lead byte, a bad continuation, stray continuations, an
        // overlong form, a surrogate, a code point beyond U+10FFFF
        {"ab\xC3", "ab?"},
        {"\xC3\x28", "?("},
        {"\x80\xBF", "??"},
        {"\xC0\xAF", "??"},
        {"\xED\xA0\x80", "???"},
        {"\xF4\x90\x80\x80", "????"},
        {"\xFF", "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lx::Utf8ToCp1252(c.utf8), c.cp1252) << "input " << Hex(c.utf8);
    }
}

TEST(Cp1252, StrictConversionRefusesAndSaysWhere) {
    struct Case {
        const char* utf8;
        std::size_t offset;
    };
    const Case cases[] = {
        {"abc\xE2\x82", 3},   // cut-off euro sign
        {"a\u0100", 1},       // outside the code page
        {"ok\xC0\xAF", 2},    // overlong slash
        {"\xED\xA0\x80", 0},  // surrogate
        {"\xE9t\xE9", 0},     // Windows-1252 bytes are not UTF-8
    };
    for (const Case& c : cases) {
        std::string out;
        std::size_t offset = 99;
        EXPECT_FALSE(lx::Utf8ToCp1252Strict(c.utf8, out, &offset)) << "input " << Hex(c.utf8);
        EXPECT_EQ(offset, c.offset) << "input " << Hex(c.utf8);
    }
}

TEST(Cp1252, MalformedUtf8IsToldFromCharactersOutsideTheCodePage) {
    struct Case {
        const char* utf8;
        std::size_t offset;  // npos: well formed
    };
    const Case cases[] = {
        {"ca\xC3\xB1"
         "a",
         std::string::npos},
        {"a\u0100\u4E2D", std::string::npos},  // outside the code page, but UTF-8
        {"ca\xF1"
         "a",
         2},                      // a Latin-1 export
        {"abc\xE2\x82", 3},       // cut-off euro sign
        {"ok\xC0\xAF", 2},        // overlong slash
        {"x\xED\xA0\x80", 1},     // surrogate
        {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lx::FirstMalformedUtf8(c.utf8), c.offset) << "input " << Hex(c.utf8);
    }
}

TEST(Cp1252, CaseFoldingCoversTheAccentedLetters) {
    struct Case {
        unsigned char lower;
        unsigned char upper;
    };
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {'[', '['}, {0xE9, 0xC9},  // e acute
        {0xF1, 0xD1},                                                                // n tilde
        {0xFE, 0xDE},                                                                // thorn
        {0x9A, 0x8A},                                                                // s caron
        {0x9C, 0x8C},                                                                // oe
        {0x9E, 0x8E},                                                                // z caron
        {0xFF, 0x9F},                                                                // y diaeresis
        {0xF7, 0xF7},  // the division sign is no letter
        {0xDF, 0xDF},  // sharp s has no single capital
        {0xD7, 0xD7},  // the multiplication sign neither
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lx::Cp1252ToUpper(c.lower), c.upper) << "byte " << static_cast<int>(c.lower);
    }
    EXPECT_TRUE(lx::Cp1252EqualNoCase("Azken hizkuntza", "AZKEN HIZKUNTZA"));
    EXPECT_TRUE(lx::Cp1252EqualNoCase("\xE9txe", "\xC9TXE"));
    EXPECT_FALSE(lx::Cp1252EqualNoCase("etxe", "etxea"));
    EXPECT_FALSE(lx::Cp1252EqualNoCase("\xF7", "\xD7"));
}

}  // namespace
