// Dictionary files, the five slots and entry access. The file layout is in engine/format.h.
//
// Every number read from a file is untrusted: a lying offset, count or index only ever makes
// the stream meet the end of the file, which reads as the end of the text.
#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "engine/internal.h"
#include "resources/resource.h"

// ---------------------------------------------------------------------------------------------
// AppState: slots, the current stream and tree, the rows and translations on show.
// ---------------------------------------------------------------------------------------------
DictionarySlot aSlots[kSlotCount];            // one per dictionary button
int nCurrentSlot = 0;                         // the slot in use, set by the look-up
DictionaryStream* lpCurrentStream = nullptr;  // the current slot's stream
CodeTreeNode* lpCurrentTree = nullptr;        // the current slot's tree; none for plain files
char aszRowText[kWindowRows][kTextSize];      // the headword of each row on show
std::int32_t alRowOffset[kWindowRows];        // where each row's translations are read from
char aszTranslations[kMaxItems][kTextSize];   // the items of the row shown last
char szResultText[kTextSize];                 // the result field's text when last set or read
BOOL bSearchDone = FALSE;                     // a dictionary button was pressed

namespace {

// 32-bit offset arithmetic that wraps instead of overflowing: a wrapped (negative) position
// reads as outside the file.
std::int32_t AddOffset(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Reads and checks the header of the current slot; FALSE when the file must be refused.
BOOL ReadHeader(DictionarySlot& slot) {
    BYTE aRaw[kHeaderSize];
    StreamSeek(slot.stream, 0);
    const int nRead = StreamRead(slot.stream, aRaw, kHeaderSize);
    HeaderFields fields;
    const FormatFault fault =
        DecodeHeader(aRaw, nRead > 0 ? static_cast<std::size_t>(nRead) : 0, fields);
    if (fault == FormatFault::TooShort || fault == FormatFault::Signature) {
        return FALSE;
    }
    std::memcpy(slot.header.signature, aRaw, kSignatureSize);
    slot.header.coded = fields.coded;
    slot.header.collation = fields.collation;
    slot.header.count = fields.count;
    return fault == FormatFault::None ? TRUE : FALSE;
}

// Refuses the current slot's file: IDS_ERROR_DICTIONARY, and the slot goes back to its reset
// state.
BOOL RefuseCurrentSlot() {
    ResetDictionarySlot(nCurrentSlot);
    lpCurrentStream = nullptr;
    lpCurrentTree = nullptr;
    ShowErrorBox(IDS_ERROR_DICTIONARY);
    return FALSE;
}

// Coded translations are decoded a batch of symbols at a time: a symbol at a time, each
// would pay for finding its bytes again. A batch ends at the terminator, so only a text cut
// off by the items' limits is decoded past its last character used.
constexpr int kTranslationBatch = 128;
struct TranslationText {
    int nTerminator;
    int nAt;    // the next symbol of aBatch
    int nHave;  // symbols in aBatch
    char aBatch[kTranslationBatch];
};

// Reads the next translation character; -1 at the end of the text or file.
int NextTranslationChar(TranslationText& t) {
    int c = 0;
    if (!CurrentSlotCoded()) {
        c = StreamGetByte(lpCurrentStream);
    } else {
        if (t.nAt == t.nHave) {
            t.nHave = DecodeSymbols(t.aBatch, kTranslationBatch, t.nTerminator);
            t.nAt = 0;
        }
        c = t.nAt < t.nHave ? static_cast<unsigned char>(t.aBatch[t.nAt++]) : -1;
    }
    if (c < 0 || c == t.nTerminator) {
        return -1;
    }
    return c;
}

// Splits the current stream's translations into aszTranslations; returns the last item used.
int ParseTranslations(int nTerminator) {
    TranslationText text{nTerminator, 0, 0, {}};
    int item = 0;
    int nLength = 0;
    while (item < kMaxItems) {
        const int c = NextTranslationChar(text);
        if (c < 0) {
            break;
        }
        if (c == ',') {
            aszTranslations[item][nLength] = '\0';
            ++item;
            nLength = 0;
            continue;
        }
        aszTranslations[item][nLength++] = static_cast<char>(c);
        if (nLength == kItemChars) {
            break;
        }
    }
    if (item < kMaxItems) {
        aszTranslations[item][nLength] = '\0';
    }
    return item < kMaxItems ? item : kMaxItems - 1;
}

void ListTranslations(int nLastItem) {
    for (int i = 0; i <= nLastItem; ++i) {
        SendDlgItemMessage(hMainDlg, IDC_TRANSLATIONS, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(aszTranslations[i]));
    }
}

}  // namespace

BOOL CurrentSlotCoded() {
    return aSlots[nCurrentSlot].header.coded != 0 ? TRUE : FALSE;
}

void ResetDictionarySlot(int slot) {
    DictionarySlot& s = aSlots[slot];
    if (s.stream != nullptr) {
        StreamClose(s.stream);
        s.stream = nullptr;
    }
    FreeCodeTree(s.codeTree);
    s.codeTree = nullptr;
    s.header.signature[0] = '\0';
    s.header.coded = 0;
    s.header.collation = 0;
    s.header.count = 0;
    s.indexOffset = 0;
}

BOOL OpenDictionary() {
    DictionarySlot& slot = aSlots[nCurrentSlot];
    if (slot.stream == nullptr) {
        OFSTRUCT of;
        const HFILE hFile = OpenFile(slot.path, &of, OF_READ);
        if (hFile == HFILE_ERROR) {
            ShowErrorBox(IDS_ERROR_DICTIONARY);
            return FALSE;
        }
        slot.stream = StreamOpen(hFile);
        if (slot.stream == nullptr) {
            _lclose(hFile);
        }
    }
    lpCurrentStream = slot.stream;
    if (lpCurrentStream == nullptr) {
        ShowErrorBox(IDS_ERROR_DICTIONARY);
        return FALSE;
    }
    if (slot.header.count != 0) {
        lpCurrentTree = slot.codeTree;
        return TRUE;
    }
    if (!ReadHeader(slot)) {
        return RefuseCurrentSlot();
    }
    lpCurrentTree = nullptr;
    if (slot.header.coded != 0) {
        lpCurrentTree = ReadCodeTree();
        if (lpCurrentTree == nullptr) {
            return RefuseCurrentSlot();
        }
    }
    slot.indexOffset = StreamTell(lpCurrentStream);
    slot.codeTree = lpCurrentTree;
    return TRUE;
}

BOOL EntryHeadwordInPlace(std::int32_t index, const char*& lpText, const char*& lpEnd,
                          std::int32_t* lpOffset) {
    if (CurrentSlotCoded()) {
        return FALSE;
    }
    BYTE aRaw[4];
    const std::int32_t lSlot =
        AddOffset(aSlots[nCurrentSlot].indexOffset, 4 * static_cast<std::int64_t>(index));
    if (!StreamViewCopy(lpCurrentStream, lSlot, aRaw, 4)) {
        return FALSE;
    }
    const std::int32_t lOffset = ReadLittleEndian32(aRaw);
    LONG nBytes = 0;
    const BYTE* lpLine = StreamViewAt(lpCurrentStream, lOffset, &nBytes);
    if (lpLine == nullptr) {
        return FALSE;
    }
    // What ReadEntry keeps of the same bytes: the line as StreamGetLine reads it (through its
    // 0x0A, at most kLineSize - 1 bytes), up to a NUL in it, less its last byte. Headwords are
    // short, so one pass for both ends beats two searches.
    const LONG nMax = std::min<LONG>(nBytes, kLineSize - 1);
    LONG i = 0;
    while (i < nMax && lpLine[i] != 0x0A && lpLine[i] != 0x00) {
        ++i;
    }
    if (i == nBytes) {
        return FALSE;  // a line the file's end cuts short: the stream's read reports it
    }
    LONG nKept = nMax - 1;
    if (i < nMax) {
        nKept = lpLine[i] == 0x0A ? i : std::max<LONG>(i - 1, 0);
    }
    lpText = reinterpret_cast<const char*>(lpLine);
    lpEnd = lpText + nKept;
    if (lpOffset != nullptr) {
        *lpOffset = lOffset;
    }
    return TRUE;
}

namespace {

// Puts the current stream at entry index's text; its offset, as SeekEntryText gives it.
std::int32_t SeekEntry(std::int32_t index) {
    const DictionarySlot& slot = aSlots[nCurrentSlot];
    BYTE aRaw[4];
    StreamSeek(lpCurrentStream, AddOffset(slot.indexOffset, 4 * static_cast<std::int64_t>(index)));
    // An index table cut short gives no offset: the entry then reads as empty, outside the file.
    const std::int32_t lOffset =
        StreamRead(lpCurrentStream, aRaw, 4) == 4 ? ReadLittleEndian32(aRaw) : -1;
    StreamSeek(lpCurrentStream, lOffset);
    return lOffset;
}

}  // namespace

std::int32_t SeekEntryText(std::int32_t index) {
    const std::int32_t lOffset = SeekEntry(index);
    ResetBitReader();
    return lOffset;
}

int NextEntrySymbol() {
    return CurrentSlotCoded() ? DecodeNextSymbol() : StreamGetByte(lpCurrentStream);
}

void ReadEntry(EntryRecord& rec, std::int32_t index) {
    const char* lpText = nullptr;
    const char* lpEnd = nullptr;
    if (EntryHeadwordInPlace(index, lpText, lpEnd, &rec.offset)) {
        const auto nLength = static_cast<std::size_t>(lpEnd - lpText);
        std::memcpy(rec.text, lpText, nLength);
        rec.text[nLength] = '\0';
        return;
    }
    rec.offset = SeekEntry(index);  // a coded line starts the bit reader afresh itself
    if (CurrentSlotCoded()) {
        ReadCodedLine(rec.text);
    } else {
        StreamGetLine(lpCurrentStream, rec.text, kLineSize);
    }
    const std::size_t nLength = std::strlen(rec.text);
    if (nLength != 0) {
        rec.text[nLength - 1] = '\0';
    }
}

void PrefetchEntry(std::int32_t index) {
    StreamPrefetch(lpCurrentStream, AddOffset(aSlots[nCurrentSlot].indexOffset,
                                              4 * static_cast<std::int64_t>(index)));
}

void PrefetchEntryText(std::int32_t index) {
    BYTE aRaw[4];
    const std::int32_t lSlot =
        AddOffset(aSlots[nCurrentSlot].indexOffset, 4 * static_cast<std::int64_t>(index));
    if (StreamViewCopy(lpCurrentStream, lSlot, aRaw, 4)) {
        StreamPrefetch(lpCurrentStream, ReadLittleEndian32(aRaw));
    }
}

void AddHeadwordRow(const EntryRecord& rec, int row) {
    std::memcpy(aszRowText[row], rec.text, kTextSize);
    aszRowText[row][kTextSize - 1] = '\0';
    SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(aszRowText[row]));
    if (CurrentSlotCoded() || rec.offset < 0) {
        // A negative offset stays negative, so that its translations are read from nowhere
        // rather than from the header.
        alRowOffset[row] = rec.offset;
    } else {
        alRowOffset[row] =
            AddOffset(rec.offset, static_cast<std::int64_t>(std::strlen(rec.text)) + 1);
    }
}

void ShowTranslations(int row) {
    // A row number from the list (LB_ERR when nothing is selected) must name a window row.
    if (!bSearchDone || row < 0 || row >= kWindowRows) {
        return;
    }
    HCURSOR hPrevious = BeginWait();
    SendDlgItemMessage(hMainDlg, IDC_TRANSLATIONS, LB_RESETCONTENT, 0, 0);
    if (OpenDictionary()) {
        StreamSeek(lpCurrentStream, alRowOffset[row]);
        int nTerminator = 0x00;
        if (CurrentSlotCoded()) {
            char szScratch[kTextSize];
            ReadCodedLine(szScratch);
            nTerminator = 0x0A;
        }
        ListTranslations(ParseTranslations(nTerminator));
    }
    std::memcpy(szResultText, aszTranslations[0], kTextSize);
    SetDlgItemText(hMainDlg, IDC_RESULTTEXT, szResultText);
    SendDlgItemMessage(hMainDlg, IDC_TRANSLATIONS, LB_SETCURSEL, 0, 0);
    UpdateOkButton();
    EndWait(hPrevious);
}

BOOL DictionaryReadPastEnd(int slot) {
    const DictionaryStream* lpStream = aSlots[slot].stream;
    return lpStream != nullptr && StreamReadPastEnd(lpStream) ? TRUE : FALSE;
}

void CloseAllDictionaries() {
    for (DictionarySlot& slot : aSlots) {
        if (slot.stream != nullptr) {
            StreamClose(slot.stream);
            slot.stream = nullptr;
        }
    }
    lpCurrentStream = nullptr;
    FreeAnalysers();
}
