// The buffered binary input stream of a dictionary file.
//
// Reads go through the layer's _llseek/_lread, or its view of the file (_lview) once it has
// mapped the file. The stream keeps a small, fixed number of
// recently read blocks (its memory does not grow with the file), because a look-up touches the
// same few places again and again: the window's fifteen index slots lie side by side, and the
// last probes of a binary search fall close to each other.
#pragma once

#include <cstdint>

#include "platform/winapi.h"

inline constexpr LONG kStreamBlockSize = 512;  // bytes per cached block, a power of two
inline constexpr int kStreamBlockCount = 256;  // blocks kept; up to 128 KB per open stream

struct DictionaryStream;

// What the streams cost, summed over every stream of the process (for the benchmarks).
struct StreamCounters {
    std::uint64_t lBytesRead;    // bytes that _lread delivered
    std::uint64_t lSystemCalls;  // calls of _llseek and _lread
};

DictionaryStream* StreamOpen(HFILE hFile);     // takes the handle; 0 when there is no memory
void StreamClose(DictionaryStream* lpStream);  // closes the handle too
void StreamSeek(DictionaryStream* lpStream, LONG lOffset);  // absolute; clears end-of-file
LONG StreamTell(const DictionaryStream* lpStream);
// Whether a read since the open wanted bytes past the end of the file (or outside it, at a lying
// offset): a byte, a block or a line that the file cut short. A peek, which only looks, never
// counts, so a sound file never sets it.
BOOL StreamReadPastEnd(const DictionaryStream* lpStream);
int StreamGetByte(DictionaryStream* lpStream);  // 0..255, or -1 at the end of the file
UINT StreamRead(DictionaryStream* lpStream, void* lpBuffer, UINT nBytes);  // bytes read
// The bytes from the stream's position on that it has in memory, without moving: how many, and
// where. They are the layer's view of the file, or else the block that holds the position (read
// when not kept), so that a caller can work on them in place. 0 at the end of the file and
// outside it; finding none meets the end, as a read would.
LONG StreamPeek(DictionaryStream* lpStream, const BYTE*& lpData);
// A read at lOffset may come soon: where the view shows it, its memory is fetched meanwhile.
void StreamPrefetch(const DictionaryStream* lpStream, LONG lOffset);
// The nBytes at lOffset as the view shows them, without moving; FALSE where it does not.
BOOL StreamViewCopy(const DictionaryStream* lpStream, LONG lOffset, BYTE* lpOut, LONG nBytes);
// The bytes from lOffset to the file's end as the view shows them, in place: where, and how many
// through *lpnBytes; null where the view does not show lOffset (the file not mapped yet).
const BYTE* StreamViewAt(const DictionaryStream* lpStream, LONG lOffset, LONG* lpnBytes);
// The line read: at most nSize - 1 bytes, stopping after a 0x0A, always NUL-terminated; an
// empty text at the end of the file. Returns the number of bytes stored.
int StreamGetLine(DictionaryStream* lpStream, char* szBuffer, int nSize);

StreamCounters GetStreamCounters();
void ResetStreamCounters();
