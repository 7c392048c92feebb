// Files opened for reading, served from a memory map of the file: a read is then a copy, with
// no system call. Private to the layer (files.cpp).
//
// A read behaves as read() on the handle would: the bytes the file has now (a map shares the
// file's pages), a short read at its end, and the file's new bytes when it has grown since it
// was opened. A file cut short while open does not end the process: a read from pages past its
// new end is caught (the bus error a map gives there) and served by a system call instead,
// which reports the end of the file. The rest of the page that holds the new end reads as
// zeros, as a map of a shorter file shows it.
#pragma once

#include "platform/winapi.h"

namespace lx {

// Maps a file just opened for reading; a file that cannot be mapped keeps using system calls.
void MapOpenedFile(HFILE hFile);
// Each returns false when the handle is not mapped, and then does nothing.
bool MappedRead(HFILE hFile, void* lpBuffer, UINT uBytes, LONG& lResult);
bool MappedSeek(HFILE hFile, LONG lOffset, int nOrigin, LONG& lResult);
// Forgets the map of a handle about to be closed.
void UnmapFile(HFILE hFile);

}  // namespace lx
