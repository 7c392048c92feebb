// The collation key table, both comparisons and the search text's trimming.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/engine.h"

namespace {

int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

TEST(CollationKeyTable, RangesAndLetters) {
    struct Case {
        int byte;
        int key;
    };
    const Case kCases[] = {
        // Control bytes 0x00..0x04 are their own keys; the rest of the low range is ignorable.
        {0x00, 0x00},
        {0x01, 0x01},
        {0x04, 0x04},
        {0x05, 0x20},
        {0x0A, 0x20},
        {0x20, 0x20},
        {0x2F, 0x20},
        {0x30, 0x30},
        {0x39, 0x39},
        {0x3A, 0x20},
        {0x40, 0x20},
        // Letters, capital and small alike, with the gaps left for CH, LL, N-tilde, sharp s.
        {'A', 0x41},
        {'a', 0x41},
        {'C', 0x43},
        {'D', 0x45},
        {'d', 0x45},
        {'H', 0x49},
        {'L', 0x4D},
        {'M', 0x4F},
        {'N', 0x50},
        {'O', 0x52},
        {'S', 0x56},
        {'T', 0x58},
        {'Z', 0x5E},
        {'z', 0x5E},
        {0x5B, 0x20},
        {0x60, 0x20},
        {0x7B, 0x20},
        {0xBF, 0x20},
        // Accented letters.
        {0xC0, 0x41},
        {0xC6, 0x41},
        {0xC7, 0x43},
        {0xC8, 0x46},
        {0xCB, 0x46},
        {0xCC, 0x4A},
        {0xCF, 0x4A},
        {0xD0, 0x45},
        {0xD1, 0x51},
        {0xD2, 0x52},
        {0xD6, 0x52},
        {0xD7, 0x20},
        {0xD8, 0x52},
        {0xD9, 0x59},
        {0xDC, 0x59},
        {0xDD, 0x5D},
        {0xDE, 0x20},
        {0xDF, 0x57},
        {0xE0, 0x41},
        {0xE7, 0x43},
        {0xF1, 0x51},
        {0xF7, 0x20},
        {0xF8, 0x52},
        {0xFD, 0x5D},
        {0xFE, 0x20},
        {0xFF, 0x20},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(CollationKeyTable[c.byte], c.key) << "byte 0x" << std::hex << c.byte;
    }
}

TEST(CollationKeyTable, SmallAccentedLettersFollowCapitals) {
    for (int b = 0xE0; b <= 0xFE; ++b) {
        EXPECT_EQ(CollationKeyTable[b], CollationKeyTable[b - 0x20]) << "byte 0x" << std::hex << b;
    }
}

struct CompareCase {
    const char* a;
    const char* b;
    int simple;   // sign of CompareSimple(a, b)
    int digraph;  // sign of CompareDigraph(a, b)
};

TEST(Compare, BothCollations) {
    const CompareCase kCases[] = {
        // Case and accents are ignored.
        {"abc", "ABC", 0, 0},
        {"\xE1", "a", 0, 0},  // a acute
        {"\xC7", "c", 0, 0},  // C cedilla
        {"\xD0", "d", 0, 0},  // eth
        // N-tilde after N, sharp s after S.
        {"\xF1u", "nz", 1, 1},
        {"\xF1u", "o", -1, -1},
        {"\xDF"
         "a",
         "sz", 1, 1},
        {"\xDF"
         "a",
         "t", -1, -1},
        // Ignorable bytes.
        {"a-b", "ab", 0, 0},
        {"a b", "ab", 0, 0},
        {"a'b", "ab", 0, 0},
        {"ab-", "ab", 0, 0},
        {"   ", "", 0, 0},
        {"", "   ", 0, 0},
        // Digits before letters; 0x01..0x04 before digits and not ignored.
        {"9", "a", -1, -1},
        {"\x01", "0", -1, -1},
        {"\x04", "0", -1, -1},
        {"a\x01", "a", 1, 1},
        // A prefix sorts first.
        {"abc", "abcd", -1, -1},
        {"abcd", "abc", 1, 1},
        {"", "a", -1, -1},
        // Digraphs.
        {"chico", "czar", -1, 1},
        {"chico", "dado", -1, -1},
        {"llama", "luz", -1, 1},
        {"llama", "mano", -1, -1},
        {"CHICO", "czar", -1, 1},
        {"\xE7hico", "czar", -1, 1},  // c cedilla followed by h is CH too
        {"lll", "llz", -1, -1},       // LL then L, against LL then Z
        {"lll", "ll", 1, 1},
        {"lla", "lz", -1, 1},
        // A byte between the two letters breaks the digraph.
        {"c-hico", "czar", -1, -1},
        {"l l", "lz", -1, -1},
    };
    for (const CompareCase& c : kCases) {
        SCOPED_TRACE(std::string("\"") + c.a + "\" against \"" + c.b + "\"");
        EXPECT_EQ(Sign(CompareSimple(c.a, c.b)), c.simple);
        EXPECT_EQ(Sign(CompareDigraph(c.a, c.b)), c.digraph);
        // The same text where it lies in a file: bounded, with no NUL after it, and bytes past
        // the bound that would change the answer were they read (an H after a final C, more
        // letters after a prefix).
        const std::string inFile = std::string(c.b) + "lhz";
        const char* b = inFile.data();
        const char* bEnd = b + std::strlen(c.b);
        EXPECT_EQ(Sign(CompareSimpleIn(c.a, b, bEnd)), c.simple);
        EXPECT_EQ(Sign(CompareDigraphIn(c.a, b, bEnd)), c.digraph);
    }
}

TEST(DigraphKey, MovesOntoTheSecondLetter) {
    struct Case {
        const char* text;
        int key;
        int moved;
    };
    const Case kCases[] = {
        {"ch", 0x44, 1}, {"Ch", 0x44, 1}, {"cH", 0x44, 1},  {"ll", 0x4E, 1},
        {"LL", 0x4E, 1}, {"c", 0x43, 0},  {"c-h", 0x43, 0}, {"l", 0x4D, 0},
        {"lc", 0x4D, 0}, {"h", 0x49, 0},  {"", 0x00, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const char* p = c.text;
        EXPECT_EQ(DigraphKey(p), c.key);
        EXPECT_EQ(p - c.text, c.moved);
    }
}

TEST(TrimSearchText, RemovesLeadingIgnorableBytesOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case kCases[] = {
        {"  \xBF"
         "casa?",
         "casa?"},  // inverted question mark is ignorable; the ? stays
        {"casa", "casa"},
        {"   ", ""},
        {"", ""},
        {"-\x01x", "\x01x"},
        {" a b ", "a b "},
    };
    for (const Case& c : kCases) {
        std::strcpy(szSearchText, c.in);
        TrimSearchText();
        EXPECT_STREQ(szSearchText, c.out) << "\"" << c.in << "\"";
    }
}

}  // namespace
