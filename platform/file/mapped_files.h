// Files opened for reading, served from a memory map of the file once they are read often: a
// read is then a copy, with no system call. Private to the layer (files.cpp).
//
// The handle's position is kept here from the start: a seek makes no system call, and until
// the file is mapped a read is one positioned read. The first reads of a handle are such system
// calls: a process that reads a file a few times (one look-up) would gain nothing from a map, and
// the pages a map shows count as its own memory, often far more of them than were read (the system
// maps whole groups of cached pages).
//
// A read behaves as read() on the handle would: the bytes the file has now (a map shares the
// file's pages), a short read at its end, and the file's new bytes when it has grown since it
// was opened. A file cut short while open does not end the process: a read from pages past its
// new end is caught (the bus error a map gives there) and served by a system call instead,
// which reports the end of the file. The rest of the page that holds the new end reads as
// zeros, as a map of a shorter file shows it.
//
// A mapped handle can also lend its map as a view (_lview): the program then reads the bytes
// in place, with no call at all. A view cannot tell a file cut short: its pages past the new
// end read as zeros (see mapped_files.cpp), and the handle's own reads see the end again.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "platform/winapi.h"

namespace lx {

// A read made whole: readSome(done) reads into what is left after `done` bytes and returns as
// read() does; it is called again after an interruption or a short read, until nWanted bytes,
// the end of the file, or an error (-1 when it comes before any byte).
template <typename ReadSome>
LONG ReadWhole(std::size_t nWanted, ReadSome readSome) {
    std::size_t nTotal = 0;
    while (nTotal < nWanted) {
        const ssize_t n = readSome(nTotal);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return nTotal > 0 ? static_cast<LONG>(nTotal) : -1;
        }
        if (n == 0) {
            break;
        }
        nTotal += static_cast<std::size_t>(n);
    }
    return static_cast<LONG>(nTotal);
}

// Reads of a handle served by system calls before it is mapped.
inline constexpr int kReadsBeforeMap = 256;

// Takes note of a file just opened for reading, to be mapped once it has been read often; a
// file that cannot be mapped keeps using system calls.
void MapOpenedFile(HFILE hFile);
// Each returns false for a handle not noted by MapOpenedFile, and then does nothing.
bool MappedRead(HFILE hFile, void* lpBuffer, UINT uBytes, LONG& lResult);
bool MappedSeek(HFILE hFile, LONG lOffset, int nOrigin, LONG& lResult);
// The map of a handle as a view (see _lview); null while it is not mapped.
const BYTE* MappedView(HFILE hFile, LONG& lSize);
// Forgets the map of a handle about to be closed.
void UnmapFile(HFILE hFile);

}  // namespace lx
