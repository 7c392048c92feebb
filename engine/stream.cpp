// The buffered binary input stream: absolute seeks, byte, block and line reads over a small,
// fixed set of blocks.
//
// The blocks are kept as a segmented least-recently-used cache, in sets: a block read once
// waits in its set's probation part; a block used again is protected and leaves only when
// more recently protected blocks of its set push it out. Every binary search starts with the same
// few probes (the middle entry, then a quarter...), so their index and entry blocks stay protected
// across look-ups, while the blocks of one look-up's last probes pass through probation.
//
// Once the layer has mapped the file (it does so for a handle read often), the stream reads the
// bytes in place through the layer's view of it instead: no block is filled, nothing is copied
// but what the caller asked for. Bytes past the view (a file grown since) still come in blocks.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/engine.h"
#include "engine/internal.h"

namespace {

struct CacheBlock {
    BOOL bFilled;     // the block holds the file's bytes at lStart (all zero: an empty block)
    LONG lStart;      // file offset of lpData[0]
    LONG nValid;      // bytes of lpData that the file had (fewer at its end)
    unsigned nAge;    // clock value of the last use, for the least-recently-used choice
    BOOL bProtected;  // used again after it was read: in the protected part
    BYTE* lpData;     // kStreamBlockSize bytes, allocated when the block is first filled
};

StreamCounters g_counters = {0, 0};  // all streams together, for the benchmarks

// Blocks' bytes that closed streams gave back, for the next streams to fill: a dictionary
// opened again (another slot chosen, a fuzzer's next input) then allocates nothing. Poisoned
// while kept here, so that a closed stream's stale pointer is still caught under ASan.
BYTE* g_apSpareBlocks[kStreamBlockCount];
int g_nSpareBlocks = 0;

constexpr int kSetWays = 8;                              // blocks per set
constexpr int kSetCount = kStreamBlockCount / kSetWays;  // sets in a stream
constexpr int kProtectedWays = kSetWays * 3 / 4;         // the rest of a set is on probation
static_assert(kStreamBlockCount % kSetWays == 0, "whole sets");

}  // namespace

struct DictionaryStream {
    HFILE hFile;
    LONG lPos;           // the stream's position; may be negative or past the end after a seek
    LONG lFilePos;       // where the handle's own position is, -1 when not known
    BOOL bEof;           // a read met the end of the file since the last seek
    BOOL bShort;         // a read since the open wanted bytes the file does not have
    unsigned nClock;     // counts block uses
    CacheBlock* lpLast;  // the block used last, tried first
    CacheBlock* lpPrev;  // the one used before it: an entry's index slot and its text take turns
    const BYTE* lpView;  // the file's bytes in the layer's map; null until it has mapped them
    LONG nViewSize;      // bytes the view holds
    CacheBlock aBlocks[kStreamBlockCount];
};
static_assert(std::is_trivial_v<DictionaryStream>, "made by calloc, freed by free");

namespace {

BYTE* TakeBlockBytes() {
    if (g_nSpareBlocks == 0) {
        return static_cast<BYTE*>(std::malloc(kStreamBlockSize));
    }
    BYTE* lpData = g_apSpareBlocks[--g_nSpareBlocks];
    ASAN_UNPOISON_MEMORY_REGION(lpData, kStreamBlockSize);
    return lpData;
}

void GiveBlockBytes(BYTE* lpData) {
    if (g_nSpareBlocks == kStreamBlockCount) {
        std::free(lpData);
        return;
    }
    ASAN_POISON_MEMORY_REGION(lpData, kStreamBlockSize);
    g_apSpareBlocks[g_nSpareBlocks++] = lpData;
}

// Fills a block with the file's bytes at lStart; a failed read, or no memory for the block,
// leaves it empty, which reads as the end of the file.
void LoadBlock(DictionaryStream* s, CacheBlock* b, LONG lStart) {
    b->bFilled = TRUE;
    b->lStart = lStart;
    b->nValid = 0;
    if (b->lpData == nullptr) {
        b->lpData = TakeBlockBytes();
        if (b->lpData == nullptr) {
            return;
        }
    }
    if (s->lFilePos != lStart) {
        ++g_counters.lSystemCalls;
        s->lFilePos = _llseek(s->hFile, lStart, 0) == lStart ? lStart : -1;
        if (s->lFilePos < 0) {
            return;
        }
    }
    ++g_counters.lSystemCalls;
    LONG n = _lread(s->hFile, b->lpData, kStreamBlockSize);
    if (n < 0) {
        s->lFilePos = -1;
        return;
    }
    b->nValid = n;
    // The block that ends at the last 32-bit offset leaves the handle at a position a LONG
    // cannot hold: then it is not known.
    const std::int64_t lEnd = static_cast<std::int64_t>(lStart) + n;
    s->lFilePos = lEnd <= INT32_MAX ? static_cast<LONG>(lEnd) : -1;
    g_counters.lBytesRead += static_cast<std::uint64_t>(n);
}

// A block's place: blocks are kept in small sets (a set-associative cache), so that finding
// one looks at a few blocks only. Neighbouring blocks fall into different sets.
CacheBlock* SetOf(DictionaryStream* s, LONG lStart) {
    const auto nBlock = static_cast<std::uint32_t>(lStart) / kStreamBlockSize;
    const std::uint32_t nSet = (nBlock * 2654435761u) >> 16;
    return &s->aBlocks[(nSet % kSetCount) * kSetWays];
}

// The least recently used block of one part of a set.
CacheBlock* OldestBlock(CacheBlock* set, BOOL bProtected) {
    CacheBlock* oldest = nullptr;
    for (int i = 0; i < kSetWays; ++i) {
        CacheBlock& b = set[i];
        if (b.bProtected == bProtected && (oldest == nullptr || b.nAge < oldest->nAge)) {
            oldest = &b;
        }
    }
    return oldest;
}

// A block used again: protected, and the protected part of its set kept to its size.
void TouchBlock(DictionaryStream* s, CacheBlock* set, CacheBlock* b) {
    b->nAge = ++s->nClock;
    if (b->bProtected) {
        return;
    }
    b->bProtected = TRUE;
    int nProtected = 0;
    for (int i = 0; i < kSetWays; ++i) {
        nProtected += set[i].bProtected ? 1 : 0;
    }
    if (nProtected > kProtectedWays) {
        OldestBlock(set, TRUE)->bProtected = FALSE;
    }
}

// The block that holds the stream's position, read from the file when not kept.
CacheBlock* BlockAt(DictionaryStream* s, LONG lStart) {
    CacheBlock* set = SetOf(s, lStart);
    for (int i = 0; i < kSetWays; ++i) {
        if (set[i].bFilled && set[i].lStart == lStart) {
            TouchBlock(s, set, &set[i]);
            return &set[i];
        }
    }
    // The probation part is never empty: the protected part is smaller than the set.
    CacheBlock* victim = OldestBlock(set, FALSE);
    LoadBlock(s, victim, lStart);
    victim->nAge = ++s->nClock;
    return victim;
}

}  // namespace

DictionaryStream* StreamOpen(HFILE hFile) {
    // Zeroed memory is a stream of empty blocks, without their bytes: a block's bytes are
    // taken when it is first used, so a look-up that touches a few blocks costs a few.
    auto* s = static_cast<DictionaryStream*>(std::calloc(1, sizeof(DictionaryStream)));
    if (s == nullptr) {
        return nullptr;
    }
    s->hFile = hFile;
    s->lFilePos = -1;
    return s;
}

void StreamClose(DictionaryStream* lpStream) {
    if (lpStream == nullptr) {
        return;
    }
    _lclose(lpStream->hFile);
    for (CacheBlock& b : lpStream->aBlocks) {
        if (b.lpData != nullptr) {
            GiveBlockBytes(b.lpData);
        }
    }
    std::free(lpStream);
}

void StreamSeek(DictionaryStream* lpStream, LONG lOffset) {
    lpStream->lPos = lOffset;
    lpStream->bEof = FALSE;
}

LONG StreamTell(const DictionaryStream* lpStream) {
    return lpStream->lPos;
}

BOOL StreamReadPastEnd(const DictionaryStream* lpStream) {
    return lpStream->bShort;
}

namespace {

// The bytes kept from the stream's position on, in the block that holds it: their number, and
// where they are. None at the end of the file, nor outside it: a negative position (a lying
// offset) lies outside, and offsets are 32 bits wide, so nothing is read at the last 32-bit
// position of a larger file either. A read that finds none has met the end.
LONG BytesAt(DictionaryStream* s, const BYTE*& lpData) {
    if (s->bEof || s->lPos < 0 || s->lPos == INT32_MAX) {
        s->bEof = TRUE;
        return 0;
    }
    // The view ends before the last 32-bit offset, so that its bytes all lie before it.
    if (s->lPos < s->nViewSize) {
        lpData = s->lpView + s->lPos;
        return s->nViewSize - s->lPos;
    }
    const LONG lStart = s->lPos & ~(kStreamBlockSize - 1);
    CacheBlock* b = s->lpLast;
    if (b == nullptr || b->lStart != lStart) {
        if (s->lpPrev != nullptr && s->lpPrev->lStart == lStart) {
            b = s->lpPrev;
        } else {
            // The layer may have mapped the file by now: then its view serves from here on.
            if (s->lpView == nullptr) {
                s->lpView = _lview(s->hFile, &s->nViewSize);
                if (s->lPos < s->nViewSize) {
                    return BytesAt(s, lpData);
                }
            }
            b = BlockAt(s, lStart);
        }
        s->lpPrev = s->lpLast;
        s->lpLast = b;
    }
    const LONG lAt = s->lPos - lStart;
    if (lAt >= b->nValid) {
        s->bEof = TRUE;
        return 0;
    }
    lpData = b->lpData + lAt;
    return std::min<LONG>(b->nValid - lAt, INT32_MAX - s->lPos);
}

}  // namespace

LONG StreamPeek(DictionaryStream* lpStream, const BYTE*& lpData) {
    return BytesAt(lpStream, lpData);
}

void StreamPrefetch(const DictionaryStream* lpStream, LONG lOffset) {
    if (lOffset >= 0 && lOffset < lpStream->nViewSize) {
        __builtin_prefetch(lpStream->lpView + lOffset);
    }
}

BOOL StreamViewCopy(const DictionaryStream* lpStream, LONG lOffset, BYTE* lpOut, LONG nBytes) {
    if (lOffset < 0 || nBytes > lpStream->nViewSize || lOffset > lpStream->nViewSize - nBytes) {
        return FALSE;
    }
    std::memcpy(lpOut, lpStream->lpView + lOffset, static_cast<std::size_t>(nBytes));
    return TRUE;
}

const BYTE* StreamViewAt(const DictionaryStream* lpStream, LONG lOffset, LONG* lpnBytes) {
    if (lOffset < 0 || lOffset >= lpStream->nViewSize) {
        *lpnBytes = 0;
        return nullptr;
    }
    *lpnBytes = lpStream->nViewSize - lOffset;
    return lpStream->lpView + lOffset;
}

int StreamGetByte(DictionaryStream* lpStream) {
    // Most bytes come from the view, or else the block used last: coded text is read a byte at
    // a time. The position may be a lying offset, negative and far from the block: the
    // distance is taken in 64 bits so that it cannot overflow.
    if (lpStream->lPos >= 0 && lpStream->lPos < lpStream->nViewSize && !lpStream->bEof) {
        return lpStream->lpView[lpStream->lPos++];
    }
    if (const CacheBlock* b = lpStream->lpLast; b != nullptr && !lpStream->bEof) {
        const std::int64_t lAt = static_cast<std::int64_t>(lpStream->lPos) - b->lStart;
        if (lAt >= 0 && lAt < b->nValid && lpStream->lPos != INT32_MAX) {
            ++lpStream->lPos;
            return b->lpData[lAt];
        }
    }
    const BYTE* lpData = nullptr;
    if (BytesAt(lpStream, lpData) == 0) {
        lpStream->bShort = TRUE;
        return -1;
    }
    ++lpStream->lPos;
    return *lpData;
}

UINT StreamRead(DictionaryStream* lpStream, void* lpBuffer, UINT nBytes) {
    auto* out = static_cast<BYTE*>(lpBuffer);
    UINT n = 0;
    const BYTE* lpData = nullptr;
    while (n < nBytes) {
        const LONG nKept = BytesAt(lpStream, lpData);
        if (nKept == 0) {
            break;
        }
        const UINT nCopy = std::min(nBytes - n, static_cast<UINT>(nKept));
        std::memcpy(out + n, lpData, nCopy);
        n += nCopy;
        lpStream->lPos += static_cast<LONG>(nCopy);
    }
    lpStream->bShort = lpStream->bShort || n < nBytes;
    return n;
}

int StreamGetLine(DictionaryStream* lpStream, char* szBuffer, int nSize) {
    int n = 0;
    const BYTE* lpData = nullptr;
    while (n < nSize - 1) {
        const LONG nKept = BytesAt(lpStream, lpData);
        if (nKept == 0) {
            break;
        }
        LONG nCopy = std::min<LONG>(nSize - 1 - n, nKept);
        const void* lpEnd = std::memchr(lpData, 0x0A, static_cast<std::size_t>(nCopy));
        const bool bLineEnd = lpEnd != nullptr;
        if (bLineEnd) {
            nCopy = static_cast<LONG>(static_cast<const BYTE*>(lpEnd) - lpData) + 1;
        }
        std::memcpy(szBuffer + n, lpData, static_cast<std::size_t>(nCopy));
        n += nCopy;
        lpStream->lPos += nCopy;
        if (bLineEnd) {
            break;
        }
    }
    // A line is cut short by the end of the file, not by the buffer's size or its 0x0A.
    lpStream->bShort = lpStream->bShort || (n < nSize - 1 && (n == 0 || szBuffer[n - 1] != 0x0A));
    szBuffer[n] = '\0';
    return n;
}

StreamCounters GetStreamCounters() {
    return g_counters;
}

void ResetStreamCounters() {
    g_counters = {0, 0};
}
