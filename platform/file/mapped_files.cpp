// Memory maps behind the low-level file calls of read-only handles.
//
// The maps are kept in a table indexed by the handle, read without a lock: a handle is used by
// one thread at a time, and the table's entries are only set when a file is opened and cleared
// when it is closed. A bus error inside one of our copies jumps back to the copy, which then
// leaves the read to the system. One elsewhere in a map of ours comes from a view lent to the
// program (MappedView): the map's pages from there to its end are replaced by zeros, the fault's
// instruction reads them, and the handle's reads go back to system calls. Any other bus error
// goes to the handler that was there before.
#include "platform/file/mapped_files.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>

namespace lx {
namespace {

struct MappedFile {
    const unsigned char* lpBase;  // the map; null while reads are system calls
    std::size_t nSize;            // bytes mapped: the file's size when it was mapped
    std::int64_t lPos;            // the handle's position, which the system no longer keeps
    int nReads;                   // reads so far by system calls; -1: the file cannot be mapped
    std::atomic<bool> bCut;       // pages of the map were replaced by zeros: the file shrank
};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

// Handles above this are rare (the program keeps a few files open) and use system calls.
constexpr int kMaxMappedHandle = 1024;
// Positions are reported as LONG, so no more than this is ever read through a map.
constexpr std::size_t kMaxMapSize = std::size_t{1} << 31;

std::atomic<MappedFile*> g_aMaps[kMaxMappedHandle];  // by handle; null when not mapped
struct sigaction g_previousBusAction;                // the bus error handler before ours
std::uintptr_t g_nPageSize = 4096;                   // set before the handler is installed

// The copy in progress on this thread: where a bus error may come from, and where to go then.
thread_local sigjmp_buf* t_lpGuard = nullptr;
thread_local const unsigned char* t_lpGuardStart = nullptr;
thread_local const unsigned char* t_lpGuardEnd = nullptr;

// A fault in one of our maps, outside our own copies: a read through a lent view of a file
// that has been cut short. The map's pages from the fault on become zeros, as a map shows the
// rest of the file's last page; true when the fault was ours and is repaired.
bool ZeroCutPages(const unsigned char* at) {
    for (std::atomic<MappedFile*>& slot : g_aMaps) {
        MappedFile* map = slot.load(std::memory_order_acquire);
        if (map == nullptr || map->lpBase == nullptr || at < map->lpBase ||
            at >= map->lpBase + map->nSize) {
            continue;
        }
        const std::uintptr_t nFrom = reinterpret_cast<std::uintptr_t>(at) & ~(g_nPageSize - 1);
        const std::uintptr_t nEnd =
            (reinterpret_cast<std::uintptr_t>(map->lpBase) + map->nSize + g_nPageSize - 1) &
            ~(g_nPageSize - 1);
        map->bCut.store(true, std::memory_order_release);
        // A system call, as safe in a handler as any: it takes no lock of the process.
        void* lpZeros = mmap(reinterpret_cast<void*>(nFrom), nEnd - nFrom, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        return lpZeros != MAP_FAILED;
    }
    return false;
}

void OnBusError(int nSignal, siginfo_t* info, void* context) {
    const auto* at = static_cast<const unsigned char*>(info->si_addr);
    if (t_lpGuard != nullptr && at >= t_lpGuardStart && at < t_lpGuardEnd) {
        siglongjmp(*t_lpGuard, 1);
    }
    if (ZeroCutPages(at)) {
        return;
    }
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) != 0) {
        g_previousBusAction.sa_sigaction(nSignal, info, context);
        return;
    }
    if (g_previousBusAction.sa_handler == SIG_IGN && info->si_code <= 0) {
        return;  // sent by a process, and ignored before we came
    }
    if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN) {
        g_previousBusAction.sa_handler(nSignal);
        return;
    }
    // Not ours, and nobody else's: the default action, which ends the process.
    std::signal(SIGBUS, SIG_DFL);
    std::raise(SIGBUS);
}

bool InstallBusHandler() {
    g_nPageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: leaving the handler by a jump must not leave the signal blocked.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    return sigaction(SIGBUS, &action, &g_previousBusAction) == 0;
}

// Copies from a map; false when the pages are no longer the file's (it was cut short).
bool GuardedCopy(void* lpOut, const unsigned char* lpFrom, std::size_t nBytes) {
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) {
        t_lpGuard = nullptr;
        return false;
    }
    t_lpGuardStart = lpFrom;
    t_lpGuardEnd = lpFrom + nBytes;
    t_lpGuard = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(lpOut, lpFrom, nBytes);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_lpGuard = nullptr;
    return true;
}

MappedFile* MapOf(HFILE hFile) {
    if (hFile < 0 || hFile >= kMaxMappedHandle) {
        return nullptr;
    }
    return g_aMaps[hFile].load(std::memory_order_acquire);
}

// read() at a position: every byte up to the end of the file, -1 on an error before any byte.
LONG ReadAt(HFILE hFile, unsigned char* lpOut, std::size_t nWanted, std::int64_t lAt) {
    return ReadWhole(nWanted, [&](std::size_t nDone) {
        return pread(hFile, lpOut + nDone, nWanted - nDone,
                     static_cast<off_t>(lAt + static_cast<std::int64_t>(nDone)));
    });
}

// Counts a read by system call; the one that makes the handle a frequently read one maps the
// file. True when the read can be served from the map.
bool MapNow(HFILE hFile, MappedFile& map) {
    if (map.nReads < 0 || ++map.nReads <= kReadsBeforeMap) {
        return false;
    }
    map.nReads = -1;  // one try only
    struct stat info {};
    if (fstat(hFile, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        return false;
    }
    const std::size_t nSize = std::min(static_cast<std::size_t>(info.st_size), kMaxMapSize);
    void* lpBase = mmap(nullptr, nSize, PROT_READ, MAP_SHARED, hFile, 0);
    if (lpBase == MAP_FAILED) {
        return false;
    }
    // A binary search reads a few bytes here and there: no read-ahead.
    madvise(lpBase, nSize, MADV_RANDOM);
    map.lpBase = static_cast<const unsigned char*>(lpBase);
    map.nSize = nSize;
    return true;
}

}  // namespace

void MapOpenedFile(HFILE hFile) {
    static const bool bHandler = InstallBusHandler();
    if (!bHandler || hFile < 0 || hFile >= kMaxMappedHandle) {
        return;
    }
    auto* map = new (std::nothrow) MappedFile{nullptr, 0, 0, 0, {false}};
    if (map == nullptr) {
        return;
    }
    UnmapFile(hFile);
    g_aMaps[hFile].store(map, std::memory_order_release);
}

bool MappedRead(HFILE hFile, void* lpBuffer, UINT uBytes, LONG& lResult) {
    MappedFile* map = MapOf(hFile);
    if (map == nullptr) {
        return false;
    }
    auto* lpOut = static_cast<unsigned char*>(lpBuffer);
    const std::size_t nWanted = std::min<std::size_t>(uBytes, INT32_MAX);
    if (map->lpBase == nullptr && !MapNow(hFile, *map)) {
        // Not mapped: one read at the position kept here, which no seek had to tell the system.
        const LONG n = ReadAt(hFile, lpOut, nWanted, map->lPos);
        map->lPos += std::max<LONG>(n, 0);
        lResult = n;
        return true;
    }
    std::size_t nDone = 0;
    // Once pages were replaced by zeros, the map no longer shows the file: system calls do.
    if (map->lPos < static_cast<std::int64_t>(map->nSize) &&
        !map->bCut.load(std::memory_order_acquire)) {
        const std::size_t nFromMap =
            std::min(nWanted, map->nSize - static_cast<std::size_t>(map->lPos));
        nDone = GuardedCopy(lpOut, map->lpBase + map->lPos, nFromMap) ? nFromMap : 0;
    }
    if (nDone < nWanted) {
        // Past the map: the file may have grown since it was opened, or been cut short.
        const LONG n = ReadAt(hFile, lpOut + nDone, nWanted - nDone,
                              map->lPos + static_cast<std::int64_t>(nDone));
        if (n < 0 && nDone == 0) {
            lResult = -1;
            return true;
        }
        nDone += static_cast<std::size_t>(std::max<LONG>(n, 0));
    }
    map->lPos += static_cast<std::int64_t>(nDone);
    lResult = static_cast<LONG>(nDone);
    return true;
}

bool MappedSeek(HFILE hFile, LONG lOffset, int nOrigin, LONG& lResult) {
    MappedFile* map = MapOf(hFile);
    if (map == nullptr) {
        return false;
    }
    std::int64_t lFrom = 0;
    struct stat info {};
    switch (nOrigin) {
        case 0:
            break;
        case 1:
            lFrom = map->lPos;
            break;
        case 2:
            // The end as it is now, as the system's own seek would find it.
            if (fstat(hFile, &info) != 0) {
                lResult = -1;
                return true;
            }
            lFrom = info.st_size;
            break;
        default:
            lResult = -1;
            return true;
    }
    const std::int64_t lTo = lFrom + lOffset;
    if (lTo < 0) {
        errno = EINVAL;
        lResult = -1;
        return true;
    }
    map->lPos = lTo;
    // A position beyond what a LONG holds cannot be reported truthfully.
    lResult = lTo > INT32_MAX ? -1 : static_cast<LONG>(lTo);
    return true;
}

const BYTE* MappedView(HFILE hFile, LONG& lSize) {
    MappedFile* map = MapOf(hFile);
    if (map == nullptr || map->lpBase == nullptr || map->bCut.load(std::memory_order_acquire)) {
        return nullptr;
    }
    // Offsets are LONGs: the view ends before the last one.
    lSize = static_cast<LONG>(std::min<std::size_t>(map->nSize, INT32_MAX));
    return map->lpBase;
}

void UnmapFile(HFILE hFile) {
    if (hFile < 0 || hFile >= kMaxMappedHandle) {
        return;
    }
    MappedFile* map = g_aMaps[hFile].exchange(nullptr, std::memory_order_acq_rel);
    if (map != nullptr) {
        if (map->lpBase != nullptr) {
            munmap(const_cast<unsigned char*>(map->lpBase), map->nSize);
        }
        delete map;
    }
}

}  // namespace lx
