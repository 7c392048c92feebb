// The look-up: binary search over the index table and the fifteen-row headword window, which
// can be moved seven entries at a time. Everything is read from the file on demand.
#include <cstring>

#include "engine/engine.h"
#include "engine/internal.h"
#include "resources/resource.h"

// ---------------------------------------------------------------------------------------------
// AppState: the window and the records the search reads through.
// ---------------------------------------------------------------------------------------------
std::int32_t lWindowStart = 0;  // entry in row 0; kept between calls, put into range on a fill
std::int32_t lWindowEnd = 0;    // entry in the last row
char szSearchText[kTextSize];   // the search text; the dialog fills it, the look-up trims it
char szLemmaUsed[kTextSize];    // the analyser's lemma that the last search showed, or empty
namespace {
EntryRecord recFirst;  // each row of the window is read through it
EntryRecord recHigh;   // the search's upper bound
EntryRecord recMid;    // the search's probe
int (*pfnCompare)(const char*, const char*) = CompareSimple;  // the current slot's collation
int (*pfnCompareIn)(const char*, const char*, const char*) = CompareSimpleIn;  // the same, in place
}  // namespace

namespace {

constexpr int kMatchRow = 4;  // an exact match is shown this many rows below the window's top

std::int32_t CurrentCount() {
    return aSlots[nCurrentSlot].header.count;
}

// Steps 1 and 2 of a fill: the window starts at 0 at the earliest and ends at the last entry.
void PutWindowInRange() {
    if (lWindowStart < 0) {
        lWindowStart = 0;
    }
    const std::int32_t count = CurrentCount();
    // 64-bit: near the end of a (lying) count close to the 32-bit limit the sum must not wrap.
    const std::int64_t lEnd = static_cast<std::int64_t>(lWindowStart) + (kWindowRows - 1);
    lWindowEnd = lEnd >= count ? count - 1 : static_cast<std::int32_t>(lEnd);
    if (lEnd >= count) {
        lWindowStart = lWindowEnd - (kWindowRows - 1);
        if (lWindowStart < 0) {
            lWindowStart = 0;
        }
    }
}

void EmptyHeadwordList() {
    SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_RESETCONTENT, 0, 0);
}

void FocusControl(int id) {
    SetFocus(GetDlgItem(hMainDlg, id));
}

// 64-bit sum: a lying count near the 32-bit limit must not overflow.
std::int32_t Middle(std::int32_t lo, std::int32_t hi) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(lo) + hi) / 2);
}

// While a probe is read, what the next two may read comes in: the next probe is one of two
// entries, whose index slots were asked for a probe ago, so their texts are asked for now; the
// one after is one of four, whose index slots are asked for now.
void PrefetchProbes(std::int32_t lo, std::int32_t mid, std::int32_t hi) {
    const std::int32_t a = Middle(lo, mid);
    const std::int32_t b = Middle(mid, hi);
    PrefetchEntry(Middle(lo, a));
    PrefetchEntry(Middle(a, mid));
    PrefetchEntry(Middle(mid, b));
    PrefetchEntry(Middle(b, hi));
    PrefetchEntryText(a);
    PrefetchEntryText(b);
}

// szKey compared with an entry's headword: where it lies when the file is mapped, or else as
// read into recMid.
int CompareWithEntry(const char* szKey, std::int32_t index) {
    const char* lpText = nullptr;
    const char* lpEnd = nullptr;
    if (EntryHeadwordInPlace(index, lpText, lpEnd)) {
        return pfnCompareIn(szKey, lpText, lpEnd);
    }
    ReadEntry(recMid, index);
    return pfnCompare(szKey, recMid.text);
}

// The binary search for szKey; returns the found entry, read into recHigh, and sets nCompare to
// its comparison.
std::int32_t FindEntry(const char* szKey, int& nCompare) {
    std::int32_t lo = 0;
    std::int32_t hi = CurrentCount() - 1;
    while (lo + 1 < hi) {
        const std::int32_t mid = Middle(lo, hi);
        PrefetchProbes(lo, mid, hi);
        if (CompareWithEntry(szKey, mid) > 0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    // The loop never compares entry 0; without this a dictionary's first headword could never
    // be found, and a text sorting before it would land on entry 1.
    if (hi == 1 && CompareWithEntry(szKey, 1) <= 0 && CompareWithEntry(szKey, 0) <= 0) {
        hi = 0;
    }
    ReadEntry(recHigh, hi);
    nCompare = pfnCompare(szKey, recHigh.text);
    return hi;
}

// After a move has set lWindowStart: the row that will hold the entry that was selected at the
// window's edge. Row 7 in the middle of the dictionary; where the move is cut short at either
// end, the row that still holds that entry, so the list's own step goes on from it instead of
// jumping back.
int RowOfMovedSelection() {
    const std::int32_t lSelected = lWindowStart + kWindowMove;
    PutWindowInRange();
    return static_cast<int>(lSelected - lWindowStart);
}

// The entry of the first of nLemmas lemmas that is a headword, with szLemmaUsed set; -1 for
// none.
std::int32_t FirstHeadword(const char aszLemmas[][kTextSize], int nLemmas) {
    for (int i = 0; i < nLemmas; ++i) {
        int nCompare = 0;
        const std::int32_t lEntry = FindEntry(aszLemmas[i], nCompare);
        if (nCompare == 0) {
            std::memcpy(szLemmaUsed, aszLemmas[i], sizeof szLemmaUsed);
            return lEntry;
        }
    }
    return -1;
}

// When the search text is not a headword: the entry of the first of its lemmas that is one,
// with szLemmaUsed set; -1 when no lemma is a headword (or the slot has no analyser). When none of
// the analyser's lemmas is a headword, hunspell's stems are tried after them.
std::int32_t FindLemmaEntry() {
    char aszLemmas[kMaxLemmas][kTextSize];
    const int nLemmas = AnalyseSearchText(nCurrentSlot, szSearchText, aszLemmas, kMaxLemmas);
    const std::int32_t lEntry = FirstHeadword(aszLemmas, nLemmas);
    if (lEntry >= 0 || !bStemsWanted || !SlotHasStemmer(nCurrentSlot)) {
        return lEntry;
    }
    const int nStems = StemSearchText(nCurrentSlot, szSearchText, aszLemmas, kMaxLemmas);
    const std::int32_t lStemEntry = FirstHeadword(aszLemmas, nStems);
    bLemmaFromStem = lStemEntry >= 0 ? TRUE : FALSE;
    return lStemEntry;
}

}  // namespace

void SearchDictionary(int slot) {
    TrimSearchText();
    nCurrentSlot = slot;
    HCURSOR hPrevious = BeginWait();
    EmptyHeadwordList();
    if (!OpenDictionary()) {
        EndWait(hPrevious);
        return;
    }
    const bool bDigraph = aSlots[nCurrentSlot].header.collation != 0;
    pfnCompare = bDigraph ? CompareDigraph : CompareSimple;
    pfnCompareIn = bDigraph ? CompareDigraphIn : CompareSimpleIn;
    szLemmaUsed[0] = '\0';
    bLemmaFromStem = FALSE;
    int nCompare = 0;
    std::int32_t hi = FindEntry(szSearchText, nCompare);
    if (nCompare != 0 &&
        (SlotHasAnalyser(nCurrentSlot) || (bStemsWanted && SlotHasStemmer(nCurrentSlot)))) {
        const std::int32_t lLemmaEntry = FindLemmaEntry();
        if (lLemmaEntry >= 0) {
            hi = lLemmaEntry;
            nCompare = 0;
        }
    }
    lWindowStart = hi - kMatchRow;
    PutWindowInRange();
    FillWindow(nCompare == 0 ? static_cast<int>(hi - lWindowStart) : -1);
    if (nCompare == 0) {
        FocusControl(IDC_TRANSLATIONS);
    }
    EndWait(hPrevious);
}

std::int32_t LocateEntry(const char* szKey, int* pnCompare) {
    if (!OpenDictionary()) {
        return -1;
    }
    pfnCompare = aSlots[nCurrentSlot].header.collation != 0 ? CompareDigraph : CompareSimple;
    return FindEntry(szKey, *pnCompare);
}

void FillWindow(int row) {
    PutWindowInRange();
    // The rows' index slots lie side by side, their texts too: all asked for before the first.
    for (std::int32_t e = lWindowStart; e <= lWindowEnd; ++e) {
        PrefetchEntryText(e);
    }
    int r = 0;
    for (std::int32_t e = lWindowStart; r < kWindowRows && e <= lWindowEnd; ++r, ++e) {
        ReadEntry(recFirst, e);
        AddHeadwordRow(recFirst, r);
    }
    if (row >= 0 && row < r) {
        SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        ShowTranslations(row);
    } else {
        SetDlgItemText(hMainDlg, IDC_RESULTTEXT, "");
        SendDlgItemMessage(hMainDlg, IDC_TRANSLATIONS, LB_RESETCONTENT, 0, 0);
    }
    FocusControl(IDC_HEADWORDS);
}

void RefillWindow(int row) {
    HCURSOR hPrevious = BeginWait();
    EmptyHeadwordList();
    if (OpenDictionary()) {
        FillWindow(row);
    }
    EndWait(hPrevious);
}

void PageBack(BOOL select) {
    lWindowStart -= kWindowMove;
    RefillWindow(select ? RowOfMovedSelection() : -1);
}

void PageForward(BOOL select) {
    lWindowStart += kWindowMove;
    RefillWindow(select ? RowOfMovedSelection() : -1);
    // Row 8 is the first entry the old window did not hold (it ended at row 14, 7 rows ago),
    // so the top row goes there to bring the new entries into view; the list may stop at its
    // last full page.
    SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_SETTOPINDEX, kWindowRows - kWindowMove, 0);
}
