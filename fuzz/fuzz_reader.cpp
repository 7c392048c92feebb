// libFuzzer target over the dictionary reader. The input is a dictionary file whose first 56
// bytes (the signature, put in place before the read) choose what the run does instead:
//   byte 0       the slot (0..4)
//   byte 1       bits 0-1: where a second copy of the input goes: none, past 128 KB, ending at
//                the last 32-bit offset, or straddling it (a file larger than offsets reach);
//                bits 2 and 3 both set: entries spread over the whole index are read too;
//                bit 4: the layer maps the file before the first read, so that the stream reads
//                it in place through the view (headwords compared where they lie, prefetches),
//                and no entries are spread;
//                bit 5: the program's close follows (every slot's file closed), and a slot
//                whose file is missing is tried
//   bytes 2..55  up to two search words, NUL-separated
// The file lives in memory (a memfd, sparse where the copy leaves a gap); the engine reads it
// through its own stream, and looks words up, shows the translations of the rows on show and pages.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/internal.h"
#include "engine/stream.h"
#include "platform/file/mapped_files.h"
#include "platform/headless/testdriver.h"
#include "platform/resource/instance.h"
#include "platform/resource/resource_data.h"
#include "resources/program_resources.h"

namespace {

constexpr int kWords = 2;
constexpr int kSpreadReads = 150;
constexpr off_t kCopyPlaces[] = {0, 0x20000, 0x80000000LL, 0x80000000LL + 0x800};

// Where the file holds an input: [from, to); the rest of the file reads as zeros.
struct Span {
    off_t from = 0;
    off_t to = 0;
};

struct Target {
    int fd = memfd_create("dictionary", 0);
    char szPath[kPathSize];
    Span held[2];  // the last input, and its copy far out (empty when it had none)
    off_t nFileSize = 0;
    int nPuts = 0;  // inputs put since the file's pages were last counted
    lx::test::Driver driver{"/nonexistent/LEXARO.EXE", "/nonexistent"};
    Target() {
        // Reads of the file need not note the time: every read would otherwise check it.
        int flags = FS_NOATIME_FL;
        (void)!ioctl(fd, FS_IOC_SETFLAGS, &flags);
        std::snprintf(szPath, sizeof szPath, "/proc/self/fd/%d", fd);
        hInst = lx::RegisterInstance(&lx::res::kProgramResources);
    }
};

// Reading a gap through a map gives it pages of zeros, which later inputs may keep: they read
// as the gap did. Past this much memory the file starts again from nothing.
constexpr off_t kMaxFileMemory = off_t{64} << 20;
constexpr int kPutsPerCount = 64;

// One copy of the input at an offset, the signature in place of its first bytes: one write.
void PutCopy(int fd, const char* params, const std::uint8_t* data, std::size_t size, off_t at) {
    iovec parts[2] = {{const_cast<char*>(params), kSignatureSize},
                      {const_cast<std::uint8_t*>(data) + kSignatureSize, size - kSignatureSize}};
    (void)!pwritev(fd, parts, 2, at);
}

// Zeros in place of what old holds outside keep: the parts before and after it.
void EmptyOutside(int fd, Span old, Span keep) {
    const Span parts[2] = {{old.from, std::min(old.to, keep.from)},
                           {std::max(old.from, keep.to), old.to}};
    for (const Span& part : parts) {
        if (part.to > part.from) {
            (void)!fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, part.from,
                             part.to - part.from);
        }
    }
}

// The input becomes the whole file, with a second copy ending at copyEnd when that is not 0.
// Only what the last input left outside this one's places is emptied: a cut and a rewrite of
// the whole file would free and take again every page each time.
void PutFile(Target& t, const char* params, const std::uint8_t* data, std::size_t size,
             off_t copyEnd) {
    if (++t.nPuts == kPutsPerCount) {
        t.nPuts = 0;
        struct stat info {};
        if (fstat(t.fd, &info) == 0 && info.st_blocks * 512 > kMaxFileMemory) {
            (void)!ftruncate(t.fd, 0);
            t.held[0] = t.held[1] = Span{};
            t.nFileSize = 0;
        }
    }
    const auto nSize = static_cast<off_t>(size);
    const off_t copyAt = std::max<off_t>(copyEnd - nSize, 0);
    const Span now[2] = {{0, nSize}, copyEnd != 0 ? Span{copyAt, copyAt + nSize} : Span{}};
    for (int i = 0; i < 2; ++i) {
        EmptyOutside(t.fd, t.held[i], now[i]);
    }
    PutCopy(t.fd, params, data, size, 0);
    if (copyEnd != 0) {
        PutCopy(t.fd, params, data, size, copyAt);
    }
    const off_t nFileSize = std::max(now[0].to, now[1].to);
    if (nFileSize != t.nFileSize) {
        (void)!ftruncate(t.fd, nFileSize);
        t.nFileSize = nFileSize;
    }
    t.held[0] = now[0];
    t.held[1] = now[1];
}

// The slot's stream on a handle that the layer has mapped already, as a handle read often is:
// reads of no bytes count as reads and make no system call.
void OpenMapped(int slot, const char* szPath) {
    OFSTRUCT of;
    const HFILE hFile = OpenFile(szPath, &of, OF_READ);
    if (hFile == HFILE_ERROR) {
        return;  // the engine's own open then fails as well, and says so
    }
    char c = 0;
    for (int i = 0; i <= lx::kReadsBeforeMap; ++i) {
        _lread(hFile, &c, 0);
    }
    aSlots[slot].stream = StreamOpen(hFile);
    if (aSlots[slot].stream == nullptr) {
        _lclose(hFile);
    }
}

// A look-up in another slot, whose file is not there: refused with the dictionary error.
void SearchMissing(int slot) {
    const int other = (slot + 1) % kSlotCount;
    std::snprintf(aSlots[other].path, sizeof aSlots[other].path, "/nonexistent/MISSING.DIC");
    bSearchDone = TRUE;
    SearchDictionary(other);
    if (aSlots[other].stream != nullptr) {
        __builtin_trap();  // a file that cannot be opened leaves nothing open
    }
    ResetDictionarySlot(other);
}

// The stream's blocks that reading an entry starts with, its index slot's and its text's, without
// decoding the text: the window's rows have read whole entries already.
void TouchEntry(std::int32_t indexOffset, std::int64_t index) {
    BYTE aRaw[4];
    // As the reader's offset arithmetic: 32 bits that wrap, a negative place outside the file.
    StreamSeek(lpCurrentStream, static_cast<LONG>(static_cast<std::uint32_t>(indexOffset) +
                                                  static_cast<std::uint32_t>(4 * index)));
    if (StreamRead(lpCurrentStream, aRaw, 4) == 4) {
        StreamSeek(lpCurrentStream, ReadLittleEndian32(aRaw));
        StreamGetByte(lpCurrentStream);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Target* target = new Target();  // one layer for the whole run
    if (size < static_cast<std::size_t>(kHeaderSize)) {
        return 0;  // refused before anything is read: nothing to learn
    }
    const int slot = data[0] % kSlotCount;
    const off_t copyEnd = kCopyPlaces[data[1] % 4];
    const std::string words(reinterpret_cast<const char*>(data) + 2, kSignatureSize - 2);
    PutFile(*target, kDictionarySignature, data, size, copyEnd);
    std::snprintf(aSlots[slot].path, sizeof aSlots[slot].path, "%s", target->szPath);
    const bool bMapped = (data[1] & 16) != 0;
    if (bMapped) {
        OpenMapped(slot, target->szPath);
    }
    for (std::size_t at = 0, n = 0; at < words.size() && n < kWords; ++n) {
        std::snprintf(szSearchText, sizeof szSearchText, "%s", words.c_str() + at);
        at += std::strlen(words.c_str() + at) + 1;
        bSearchDone = TRUE;
        SearchDictionary(slot);
        if (aSlots[slot].header.count == 0) {
            break;  // refused: nothing else to read
        }
        if (n > 0) {
            continue;  // the rows and the moves of the first look-up are enough per run
        }
        // The rows the window holds (the others keep an earlier input's places), each place
        // once: rows read from the same place show the same translations.
        const auto rows = std::min<std::int64_t>(
            kWindowRows, static_cast<std::int64_t>(lWindowEnd) - lWindowStart + 1);
        for (int row = 0; row < rows; ++row) {
            if (std::find(alRowOffset, alRowOffset + row, alRowOffset[row]) == alRowOffset + row) {
                ShowTranslations(row);
            }
        }
        PageForward(TRUE);
        PageBack(FALSE);
    }
    // Entries spread over the index, twice: more places than the stream keeps blocks for, so
    // that its cache evicts, and blocks used again are protected. Only a file larger than the
    // cache can make it evict, and each entry is touched once a pass: the same few again would
    // only cost time. A mapped file keeps no blocks: its pages would only be faulted in.
    const bool bLarge = copyEnd != 0 || size > kStreamBlockSize * kStreamBlockCount;
    const bool bSpread = bLarge && (data[1] & 12) == 12 && !bMapped;
    const std::int64_t count = bSpread ? aSlots[slot].header.count : 0;
    const std::int64_t reads = std::min<std::int64_t>(count, kSpreadReads);
    for (int pass = 0; pass < 2 && reads > 0 && OpenDictionary(); ++pass) {
        for (std::int64_t k = 0; k < reads; ++k) {
            TouchEntry(aSlots[slot].indexOffset, count * k / reads);
        }
    }
    if ((data[1] & 32) != 0) {
        SearchMissing(slot);
        CloseAllDictionaries();
        if (aSlots[slot].stream != nullptr) {
            __builtin_trap();  // the close leaves no file open
        }
    }
    // Nothing of this input outlives it (the leak check runs whenever something does).
    ResetDictionarySlot(slot);
    target->driver.ForgetRecords();
    return 0;
}
