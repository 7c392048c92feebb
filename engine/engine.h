// The dictionary engine: dictionary files, slots and entry access, collation, the look-up and
// its fifteen-row headword window, and decoding of coded text.
//
// Procedural, over module-level state (AppState). Of the window system the engine uses only the
// main dialog's controls (hMainDlg: its lists and fields through dialog item messages, the OK
// button's enabled state, the focus), the warning box of ShowErrorBox (MessageBox with the
// program's strings) and the wait cursor (SetCursor, ShowCursor); it makes no window of its own.
#pragma once

#include <cstdint>

#include "engine/format.h"
#include "platform/winapi.h"

// ---------------------------------------------------------------------------------------------
// Shared helpers and handles used by every part of the program.
// ---------------------------------------------------------------------------------------------
extern HINSTANCE hInst;  // the instance handle given to WinMain
extern HWND hMainDlg;    // the main dialog; 0 until created and again once destroyed

int ShowErrorBox(UINT id);  // system-modal warning, IDS_ERROR_CAPTION its caption; returns 0
HCURSOR BeginWait();        // hourglass on, display count up; returns the previous cursor
void EndWait(HCURSOR hPrevious);

// ---------------------------------------------------------------------------------------------
// File format, slots and entry access.
// ---------------------------------------------------------------------------------------------
inline constexpr int kSlotCount = 5;
inline constexpr int kWindowRows = 15;
inline constexpr int kWindowMove = 7;
inline constexpr int kMaxItems = 100;
inline constexpr int kTextSize = 81;  // search, result, row and item texts
inline constexpr int kPathSize = 80;

struct DictionaryHeader {
    char signature[kSignatureSize];
    std::uint16_t coded;
    std::uint16_t collation;
    std::int32_t count;
};

struct CodeTreeNode {
    CodeTreeNode* child0;
    CodeTreeNode* child1;
    std::uint8_t symbol;
};

struct DictionaryStream;  // the buffered binary input stream over an OpenFile handle

struct DictionarySlot {
    DictionaryHeader header;
    std::int32_t indexOffset;
    char path[kPathSize];
    CodeTreeNode* codeTree;
    DictionaryStream* stream;
};

struct EntryRecord {
    std::int32_t offset;
    char text[kTextSize];
};

extern DictionarySlot aSlots[kSlotCount];
extern int nCurrentSlot;
extern char aszRowText[kWindowRows][kTextSize];
extern std::int32_t alRowOffset[kWindowRows];
extern char aszTranslations[kMaxItems][kTextSize];
extern char szResultText[kTextSize];
extern char szSearchText[kTextSize];
extern BOOL bSearchDone;

BOOL OpenDictionary();
void ReadEntry(EntryRecord& rec, std::int32_t index);
// An entry's text as stored, a symbol at a time, for a checker that looks past the reader's
// limits: SeekEntryText goes to the first symbol of entry index and gives its offset (-1 where
// the index table is cut before its slot); NextEntrySymbol gives the next symbol, a plain file's
// byte or a coded file's decoded symbol, or -1 at the end of the file.
std::int32_t SeekEntryText(std::int32_t index);
int NextEntrySymbol();
// The headword ReadEntry would give, where it lies in the mapped file: [lpText, lpEnd), and the
// entry's offset when lpOffset is given. FALSE for a coded file, where the file is not mapped
// (yet), and for an entry outside the map or cut short by the file's end.
BOOL EntryHeadwordInPlace(std::int32_t index, const char*& lpText, const char*& lpEnd,
                          std::int32_t* lpOffset = nullptr);
// A ReadEntry of an entry may follow: its index slot fetched meanwhile, or, where the slot has
// come, its text (mapped files only).
void PrefetchEntry(std::int32_t index);
void PrefetchEntryText(std::int32_t index);
void AddHeadwordRow(const EntryRecord& rec, int row);
void ShowTranslations(int row);
void CloseAllDictionaries();
void ResetDictionarySlot(int slot);  // the reset state; keeps the path
// Whether a read of the slot's open file has run past its end or outside it since it was
// opened: a file cut short, or offsets that lie. The program reads such text as ending there;
// the tools report it. A sound file never sets it.
BOOL DictionaryReadPastEnd(int slot);

// ---------------------------------------------------------------------------------------------
// Collation.
// ---------------------------------------------------------------------------------------------
extern const unsigned char CollationKeyTable[256];
int CompareSimple(const char* a, const char* b);
int CompareDigraph(const char* a, const char* b);
// The same comparisons of a with the text [b, bEnd), which no NUL need end: a headword where it
// lies in a mapped file.
int CompareSimpleIn(const char* a, const char* b, const char* bEnd);
int CompareDigraphIn(const char* a, const char* b, const char* bEnd);
unsigned char DigraphKey(const char*& p);
void TrimSearchText();

// ---------------------------------------------------------------------------------------------
// Look-up and headword window.
// ---------------------------------------------------------------------------------------------
extern std::int32_t lWindowStart;
extern std::int32_t lWindowEnd;

void SearchDictionary(int slot);
// The first entry of the current slot that does not sort before szKey under the slot's
// collation (the last entry when every one does), with szKey's comparison against it in
// *pnCompare; -1 when the slot's dictionary cannot be opened. Nothing is shown.
std::int32_t LocateEntry(const char* szKey, int* pnCompare);
void FillWindow(int row);
void RefillWindow(int row);
void PageBack(BOOL select);
void PageForward(BOOL select);

// ---------------------------------------------------------------------------------------------
// Analysers: the dictionary forms of an inflected search text (analysers.cpp).
// ---------------------------------------------------------------------------------------------
inline constexpr int kMaxLemmas = 16;  // lemmas of one search text that the look-up tries
extern char szLemmaUsed[kTextSize];    // the lemma the last search showed; empty for none

// Names the analyser of a slot (a Windows-1252 path; empty or null for none). Nothing is read
// until a look-up needs it; a missing or unreadable file means no analyser.
void SetSlotAnalyser(int slot, const char* szPath);
BOOL SlotHasAnalyser(int slot);
// The lemmas of the search text's first word, in the analyser's order, each once; returns
// how many were written to aszLemmas (at most nMax), 0 without a usable analyser.
int AnalyseSearchText(int slot, const char* szText, char aszLemmas[][kTextSize], int nMax);
// Names the hunspell dictionary of a slot (a Windows-1252 path of its .dic, the .aff beside it;
// empty or null for none): the fall-back after the analyser. Its helper starts at the first
// stem look-up; one that cannot start or misbehaves means no stems.
void SetSlotStemmer(int slot, const char* szDicPath);
BOOL SlotHasStemmer(int slot);
// Whether a search tries the stems at all (TRUE): a search over several dictionaries at once can
// try them only for a word that no dictionary has otherwise, sparing a helper per dictionary.
extern BOOL bStemsWanted;
// hunspell's stems of the search text (a single word), in its order, each once; returns how
// many were written to aszStems (at most nMax), 0 without a usable hunspell dictionary.
int StemSearchText(int slot, const char* szText, char aszStems[][kTextSize], int nMax);
extern BOOL bLemmaFromStem;  // szLemmaUsed is one of hunspell's stems, not the analyser's
// Forgets the analysers and stops the hunspell helpers.
void FreeAnalysers();

// ---------------------------------------------------------------------------------------------
// Coded text.
// ---------------------------------------------------------------------------------------------
struct BitReader {
    std::uint8_t nByte;      // the byte being taken apart, its next bit highest
    std::uint8_t nBitsLeft;  // bits of nByte not yet taken (0 to 7)
    BOOL bEof;               // the end of the file was met since the last reset
};

int ReadBit();
CodeTreeNode* ReadCodeTree();
void ReadCodedLine(char* buf);
void FreeCodeTree(CodeTreeNode* root);
