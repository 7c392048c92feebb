// Collation: one 256-byte key table and two comparisons over it.
//
// Case and accents are ignored, key 0x20 marks a byte that comparisons skip, N-tilde and
// sharp s are letters of their own, and the digraph comparison adds CH after C and LL after L.
#include <array>
#include <cstring>

#include "engine/engine.h"
#include "engine/internal.h"

namespace {

constexpr unsigned char kIgnorable = 0x20;
constexpr unsigned char kKeyC = 0x43;
constexpr unsigned char kKeyH = 0x49;
constexpr unsigned char kKeyL = 0x4D;
constexpr unsigned char kKeyCh = 0x44;
constexpr unsigned char kKeyLl = 0x4E;

// Keys of A..Z; 0x44, 0x4E, 0x51 and 0x57 are left for CH, LL, N-tilde and sharp s.
constexpr unsigned char kLetterKeys[26] = {0x41, 0x42, 0x43, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A,
                                           0x4B, 0x4C, 0x4D, 0x4F, 0x50, 0x52, 0x53, 0x54, 0x55,
                                           0x56, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E};

// Keys of 0xC0..0xDF; 0xE0..0xFE take the key of the byte 0x20 below them.
constexpr unsigned char kAccentedKeys[32] = {
    0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,  // C0-C6 A with accents, AE
    0x43,                                      // C7 C cedilla
    0x46, 0x46, 0x46, 0x46,                    // C8-CB E
    0x4A, 0x4A, 0x4A, 0x4A,                    // CC-CF I
    0x45,                                      // D0 eth, as D
    0x51,                                      // D1 N tilde, a letter of its own
    0x52, 0x52, 0x52, 0x52, 0x52,              // D2-D6 O
    0x20,                                      // D7 multiplication sign
    0x52,                                      // D8 O with stroke
    0x59, 0x59, 0x59, 0x59,                    // D9-DC U
    0x5D,                                      // DD Y acute
    0x20,                                      // DE thorn
    0x57,                                      // DF sharp s, a letter of its own
};

constexpr std::array<unsigned char, 256> MakeKeyTable() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        unsigned char k = kIgnorable;
        if (b <= 0x04 || (b >= '0' && b <= '9')) {
            k = static_cast<unsigned char>(b);
        } else if (b >= 'A' && b <= 'Z') {
            k = kLetterKeys[b - 'A'];
        } else if (b >= 'a' && b <= 'z') {
            k = kLetterKeys[b - 'a'];
        } else if (b >= 0xC0 && b <= 0xDF) {
            k = kAccentedKeys[b - 0xC0];
        } else if (b >= 0xE0 && b <= 0xFE) {
            k = kAccentedKeys[b - 0xE0];
        }
        t[static_cast<std::size_t>(b)] = k;
    }
    return t;
}

constexpr std::array<unsigned char, 256> kKeys = MakeKeyTable();

unsigned char Key(char c) {
    return CollationKeyTable[static_cast<unsigned char>(c)];
}

// Where a text ends: at its NUL, or at a bound (a headword compared where it lies in the file,
// which no NUL ends). Both comparisons work on either through these.
struct NulEnded {
    bool AtEnd(const char* p) const { return *p == '\0'; }
};
struct Bounded {
    const char* end;
    bool AtEnd(const char* p) const { return p >= end; }
};

template <class Ends>
const char* SkipIgnorable(const char* p, Ends e) {
    while (!e.AtEnd(p) && Key(*p) == kIgnorable) {
        ++p;
    }
    return p;
}

template <class Ends>
unsigned char SimpleKey(const char*& p, Ends e) {
    return e.AtEnd(p) ? 0 : Key(*p);
}

template <class Ends>
unsigned char DigraphKeyIn(const char*& p, Ends e) {
    if (e.AtEnd(p)) {
        return 0;
    }
    const unsigned char k = Key(p[0]);
    const bool bNext = !e.AtEnd(p + 1);
    if (k == kKeyC && bNext && Key(p[1]) == kKeyH) {
        ++p;
        return kKeyCh;
    }
    if (k == kKeyL && bNext && Key(p[1]) == kKeyL) {
        ++p;
        return kKeyLl;
    }
    return k;
}

// The comparison loop shared by both collations; KeyAt may move its position forward. The
// search text a always ends at its NUL; b at its NUL or at its bound.
template <template <class> class KeyAt, class EndsB>
int CompareWith(const char* a, const char* b, EndsB eb) {
    const NulEnded ea;
    a = SkipIgnorable(a, ea);
    b = SkipIgnorable(b, eb);
    for (;;) {
        const int ka = KeyAt<NulEnded>::Get(a, ea);
        const int kb = KeyAt<EndsB>::Get(b, eb);
        const int d = ka - kb;
        if (d != 0) {
            return d;
        }
        if (ea.AtEnd(a)) {
            return 0;
        }
        a = SkipIgnorable(a + 1, ea);
        b = SkipIgnorable(b + 1, eb);
    }
}

template <class Ends>
struct Simple {
    static unsigned char Get(const char*& p, Ends e) { return SimpleKey(p, e); }
};
template <class Ends>
struct Digraph {
    static unsigned char Get(const char*& p, Ends e) { return DigraphKeyIn(p, e); }
};

}  // namespace

const unsigned char CollationKeyTable[256] = {
#define LX_ROW(n)                                                                             \
    kKeys[n + 0], kKeys[n + 1], kKeys[n + 2], kKeys[n + 3], kKeys[n + 4], kKeys[n + 5],       \
        kKeys[n + 6], kKeys[n + 7], kKeys[n + 8], kKeys[n + 9], kKeys[n + 10], kKeys[n + 11], \
        kKeys[n + 12], kKeys[n + 13], kKeys[n + 14], kKeys[n + 15]
    LX_ROW(0x00), LX_ROW(0x10), LX_ROW(0x20), LX_ROW(0x30), LX_ROW(0x40), LX_ROW(0x50),
    LX_ROW(0x60), LX_ROW(0x70), LX_ROW(0x80), LX_ROW(0x90), LX_ROW(0xA0), LX_ROW(0xB0),
    LX_ROW(0xC0), LX_ROW(0xD0), LX_ROW(0xE0), LX_ROW(0xF0)
#undef LX_ROW
};

unsigned char DigraphKey(const char*& p) {
    return DigraphKeyIn(p, NulEnded{});
}

int CompareSimple(const char* a, const char* b) {
    return CompareWith<Simple>(a, b, NulEnded{});
}

int CompareDigraph(const char* a, const char* b) {
    return CompareWith<Digraph>(a, b, NulEnded{});
}

int CompareSimpleIn(const char* a, const char* b, const char* bEnd) {
    return CompareWith<Simple>(a, b, Bounded{bEnd});
}

int CompareDigraphIn(const char* a, const char* b, const char* bEnd) {
    return CompareWith<Digraph>(a, b, Bounded{bEnd});
}

void TrimSearchText() {
    const char* p = SkipIgnorable(szSearchText, NulEnded{});
    if (p != szSearchText) {
        std::memmove(szSearchText, p, std::strlen(p) + 1);
    }
}
