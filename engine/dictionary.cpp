// Dictionary files, the five slots and entry access.
//
// File layout (numbers little-endian, offsets absolute and 32 bits wide):
//
//   OFFSET   SIZE      MEANING
//   0        56        signature "Lexaro 1.0" 0A "Dictionary data file v1" 09
//                      "Velmora Sistemak Lab" 1A
//   56       2         coded: 0 plain entry text, else Huffman-coded
//   58       2         collation: 0 simple, else digraph
//   60       4         count: number of entries (signed)
//   64       varies    coded files only: the code tree, bit-serialised, padded to a byte
//   index    4*count   the entry offsets; index = 64 (plain) or the byte after the tree
//   ...                the entries, wherever the index says
//
// A plain entry: headword, 0A, items separated by ',', 00. A coded entry: the same symbols
// (ending in 0A instead of 00) decoded through the tree, starting on a byte boundary.
//
// Every number read from a file is untrusted: a lying offset, count or index only ever makes
// the stream meet the end of the file, which reads as the end of the text.
#include <cstring>

#include "engine/engine.h"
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

std::int32_t ReadLittleEndian32(const BYTE* p) {
    const std::uint32_t v =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

std::uint16_t ReadLittleEndian16(const BYTE* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// 32-bit offset arithmetic that wraps instead of overflowing: a wrapped (negative) position
// reads as outside the file.
std::int32_t AddOffset(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Reads and checks the header of the current slot; FALSE when the file must be refused.
BOOL ReadHeader(DictionarySlot& slot) {
    BYTE aRaw[kHeaderSize];
    StreamSeek(slot.stream, 0);
    if (StreamRead(slot.stream, aRaw, kHeaderSize) != kHeaderSize) {
        return FALSE;  // shorter than its header: refused like a wrong signature
    }
    std::memcpy(slot.header.signature, aRaw, kSignatureSize);
    slot.header.coded = ReadLittleEndian16(aRaw + 56);
    slot.header.collation = ReadLittleEndian16(aRaw + 58);
    slot.header.count = ReadLittleEndian32(aRaw + 60);
    if (std::memcmp(slot.header.signature, kDictionarySignature, kSignatureSize) != 0) {
        return FALSE;
    }
    // The look-up needs at least one entry; it would read entry -1 otherwise.
    return slot.header.count > 0 ? TRUE : FALSE;
}

// Refuses the current slot's file: message 203, and the slot goes back to its reset state.
BOOL RefuseCurrentSlot() {
    ResetDictionarySlot(nCurrentSlot);
    lpCurrentStream = nullptr;
    lpCurrentTree = nullptr;
    ShowErrorBox(IDS_ERROR_DICTIONARY);
    return FALSE;
}

// Reads the next translation character; -1 at the end of the text or file.
int NextTranslationChar(int nTerminator) {
    const int c = CurrentSlotCoded() ? DecodeNextSymbol() : StreamGetByte(lpCurrentStream);
    if (c < 0 || c == nTerminator) {
        return -1;
    }
    return c;
}

// Splits the current stream's translations into aszTranslations; returns the last item used.
int ParseTranslations(int nTerminator) {
    int item = 0;
    int nLength = 0;
    while (item < kMaxItems) {
        const int c = NextTranslationChar(nTerminator);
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

void ReadEntry(EntryRecord& rec, std::int32_t index) {
    const DictionarySlot& slot = aSlots[nCurrentSlot];
    BYTE aRaw[4];
    StreamSeek(lpCurrentStream, AddOffset(slot.indexOffset, 4 * static_cast<std::int64_t>(index)));
    // An index table cut short gives no offset: the entry then reads as empty, outside the file.
    rec.offset = StreamRead(lpCurrentStream, aRaw, 4) == 4 ? ReadLittleEndian32(aRaw) : -1;
    StreamSeek(lpCurrentStream, rec.offset);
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
