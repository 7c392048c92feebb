// libFuzzer target over the dictionary reader. The input is a dictionary file whose first 56
// bytes (the signature, put in place before the read) choose what the run does instead:
//   byte 0       the slot (0..4)
//   byte 1       bits 0-1: where a second copy of the input goes: none, past 128 KB, ending at
//                the last 32-bit offset, or straddling it (a file larger than offsets reach);
//                bits 2 and 3 both set: entries spread over the whole index are read too
//   bytes 2..55  up to three search words, NUL-separated
// The file lives in memory (a memfd, sparse where the copy leaves a gap); the engine reads it
// through its own stream, and looks words up, shows every row's translations and pages.
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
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
#include "platform/headless/testdriver.h"
#include "platform/instance.h"
#include "platform/resource_data.h"

namespace {

constexpr int kWords = 2;
constexpr int kSpreadReads = 150;
constexpr off_t kCopyPlaces[] = {0, 0x20000, 0x80000000LL, 0x80000000LL + 0x800};

struct Target {
    int fd = memfd_create("dictionary", 0);
    char szPath[kPathSize];
    bool bGap = false;      // the file holds a copy far out
    std::size_t nSize = 0;  // the file's size when it holds no copy
    lx::test::Driver driver{"/nonexistent/LEXARO.EXE", "/nonexistent"};
    Target() {
        // Reads of the file need not note the time: every read would otherwise check it.
        int flags = FS_NOATIME_FL;
        (void)!ioctl(fd, FS_IOC_SETFLAGS, &flags);
        std::snprintf(szPath, sizeof szPath, "/proc/self/fd/%d", fd);
        hInst = lx::RegisterInstance(&lx::res::kProgramResources);
    }
};

// One copy of the input at an offset, the signature in place of its first bytes: one write.
void PutCopy(int fd, const char* params, const std::uint8_t* data, std::size_t size, off_t at) {
    iovec parts[2] = {{const_cast<char*>(params), kSignatureSize},
                      {const_cast<std::uint8_t*>(data) + kSignatureSize, size - kSignatureSize}};
    (void)!pwritev(fd, parts, 2, at);
}

// The input becomes the whole file. Writing over the last one keeps its pages, and only a
// shorter one needs cutting; a copy far out leaves a gap that must be emptied first.
void PutFile(Target& t, const char* params, const std::uint8_t* data, std::size_t size,
             off_t copyEnd) {
    if (copyEnd != 0 || t.bGap) {
        (void)!ftruncate(t.fd, 0);
        t.nSize = 0;
    }
    t.bGap = copyEnd != 0;
    PutCopy(t.fd, params, data, size, 0);
    if (copyEnd == 0) {
        if (t.nSize > size) {
            (void)!ftruncate(t.fd, static_cast<off_t>(size));
        }
        t.nSize = size;
        return;
    }
    PutCopy(t.fd, params, data, size, std::max<off_t>(copyEnd - static_cast<off_t>(size), 0));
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
        for (int row = 0; row < kWindowRows; ++row) {
            ShowTranslations(row);
        }
        PageForward(TRUE);
        PageBack(FALSE);
    }
    // Entries spread over the index, twice: more places than the stream keeps blocks for, so
    // that its cache evicts, and blocks used again are protected. Only a file larger than the
    // cache can make it evict, and each entry is touched once a pass: the same few again would
    // only cost time.
    const bool bLarge = copyEnd != 0 || size > kStreamBlockSize * kStreamBlockCount;
    const std::int64_t count = bLarge && (data[1] & 12) == 12 ? aSlots[slot].header.count : 0;
    const std::int64_t reads = std::min<std::int64_t>(count, kSpreadReads);
    for (int pass = 0; pass < 2 && reads > 0 && OpenDictionary(); ++pass) {
        for (std::int64_t k = 0; k < reads; ++k) {
            TouchEntry(aSlots[slot].indexOffset, count * k / reads);
        }
    }
    // Nothing of this input outlives it (the leak check runs whenever something does).
    ResetDictionarySlot(slot);
    target->driver.ForgetRecords();
    return 0;
}
