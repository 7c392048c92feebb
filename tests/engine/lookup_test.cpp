// Look-ups and window moves at the window's edges, for plain and coded files in both
// collations, through one table of file kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/engine_harness.h"

namespace {

using lxtest::EngineHarness;
using lxtest::NumberedEntries;
using lxtest::NumberedHeadword;

struct FileKind {
    bool coded;
    bool digraph;
};
const FileKind kFileKinds[] = {{false, false}, {true, false}, {false, true}, {true, true}};

std::string KindName(const FileKind& k) {
    return std::string(k.coded ? "coded" : "plain") + (k.digraph ? "/digraph" : "/simple");
}

std::vector<std::string> Headwords(int from, int to) {
    std::vector<std::string> v;
    for (int n = from; n <= to; ++n) {
        v.push_back(NumberedHeadword(n));
    }
    return v;
}

// What the dialog shows after an operation.
struct Shown {
    int windowStart;
    std::vector<std::string> rows;
    int selected;
    std::vector<std::string> translations;
    std::string result;
    int focus;  // control id with the focus
};

Shown Expect(int start, int end, int selected, std::vector<std::string> translations,
             std::string result, int focus) {
    return {start, Headwords(start, end), selected, std::move(translations), std::move(result),
            focus};
}

void ExpectShown(const EngineHarness& h, const Shown& want, const std::string& what) {
    EXPECT_EQ(lWindowStart, want.windowStart) << what;
    EXPECT_EQ(h.Rows(), want.rows) << what;
    EXPECT_EQ(h.Selected(), want.selected) << what;
    EXPECT_EQ(h.Translations(), want.translations) << what;
    EXPECT_EQ(h.Result(), want.result) << what;
    EXPECT_EQ(h.Focus(), h.Control(want.focus)) << what;
    EXPECT_EQ(h.OkEnabled(), !want.result.empty()) << what;
}

TEST(Lookup, ThreeEntryExample) {
    struct Case {
        const char* word;
        int selected;
        std::vector<std::string> translations;
        const char* result;
    };
    const Case kCases[] = {
        {"etxe", 1, {"house", "home"}, "house"},
        {"ETXE", 1, {"house", "home"}, "house"},
        {"  etxe", 1, {"house", "home"}, "house"},
        {"aita", 0, {"father"}, "father"},  // the first headword is found too
        {"zazpi", -1, {}, ""},              // after the last entry
        {"b", -1, {}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        EngineHarness h;
        h.UseBytes(0, lxtest::ThreeEntryExample());
        h.Search(0, c.word);
        EXPECT_EQ(h.Rows(), std::vector<std::string>({"aita", "etxe", "ur"}));
        EXPECT_EQ(lWindowStart, 0);
        EXPECT_EQ(h.Selected(), c.selected);
        EXPECT_EQ(h.Translations(), c.translations);
        EXPECT_EQ(h.Result(), c.result);
        EXPECT_TRUE(h.Boxes().empty());
    }
}

TEST(Lookup, WindowEdgesForEveryFileKind) {
    constexpr int kCount = 200;
    struct Case {
        const char* what;
        std::string word;
        Shown want;
    };
    const Case kCases[] = {
        {"exact match deep inside", NumberedHeadword(100),
         Expect(96, 110, 4, {"t0100", "u0100"}, "t0100", IDC_TRANSLATIONS)},
        {"between two headwords", NumberedHeadword(100) + "a",
         Expect(97, 111, -1, {}, "", IDC_HEADWORDS)},
        {"after the last headword", "zzz", Expect(185, 199, -1, {}, "", IDC_HEADWORDS)},
        {"equal to entry 0", NumberedHeadword(0),
         Expect(0, 14, 0, {"t0000", "u0000"}, "t0000", IDC_TRANSLATIONS)},
        {"before entry 0", "a", Expect(0, 14, -1, {}, "", IDC_HEADWORDS)},
        {"exact match of entry 1", NumberedHeadword(1),
         Expect(0, 14, 1, {"t0001", "u0001"}, "t0001", IDC_TRANSLATIONS)},
        {"exact match of entry 2", NumberedHeadword(2),
         Expect(0, 14, 2, {"t0002", "u0002"}, "t0002", IDC_TRANSLATIONS)},
        {"exact match of entry count - 3", NumberedHeadword(kCount - 3),
         Expect(185, 199, 12, {"t0197", "u0197"}, "t0197", IDC_TRANSLATIONS)},
        {"exact match of the last entry", NumberedHeadword(kCount - 1),
         Expect(185, 199, 14, {"t0199", "u0199"}, "t0199", IDC_TRANSLATIONS)},
    };
    for (const FileKind& kind : kFileKinds) {
        for (const Case& c : kCases) {
            EngineHarness h;
            h.UseBytes(0,
                       lxtest::MakeDictionary(NumberedEntries(kCount), kind.coded, kind.digraph));
            h.Search(0, c.word);
            ExpectShown(h, c.want, KindName(kind) + ": " + c.what);
        }
    }
}

TEST(Lookup, SmallDictionaries) {
    struct Case {
        int count;
        std::string word;
        Shown want;
    };
    const Case kCases[] = {
        {10, NumberedHeadword(5), Expect(0, 9, 5, {"t0005", "u0005"}, "t0005", IDC_TRANSLATIONS)},
        {10, "zzz", Expect(0, 9, -1, {}, "", IDC_HEADWORDS)},
        {15, NumberedHeadword(14),
         Expect(0, 14, 14, {"t0014", "u0014"}, "t0014", IDC_TRANSLATIONS)},
        {16, NumberedHeadword(13),
         Expect(1, 15, 12, {"t0013", "u0013"}, "t0013", IDC_TRANSLATIONS)},
        // One entry: the search compares with entry 0 only.
        {1, NumberedHeadword(0), Expect(0, 0, 0, {"t0000", "u0000"}, "t0000", IDC_TRANSLATIONS)},
        {1, "a", Expect(0, 0, -1, {}, "", IDC_HEADWORDS)},
        {2, NumberedHeadword(0), Expect(0, 1, 0, {"t0000", "u0000"}, "t0000", IDC_TRANSLATIONS)},
        {2, NumberedHeadword(1), Expect(0, 1, 1, {"t0001", "u0001"}, "t0001", IDC_TRANSLATIONS)},
    };
    for (const FileKind& kind : kFileKinds) {
        for (const Case& c : kCases) {
            EngineHarness h;
            h.UseBytes(0,
                       lxtest::MakeDictionary(NumberedEntries(c.count), kind.coded, kind.digraph));
            h.Search(0, c.word);
            ExpectShown(h, c.want,
                        KindName(kind) + ": " + std::to_string(c.count) + " entries, " + c.word);
        }
    }
}

TEST(Lookup, DuplicateHeadwordsFindTheFirst) {
    for (const FileKind& kind : kFileKinds) {
        EngineHarness h;
        h.UseBytes(0, lxtest::MakeDictionary(
                          {{"bat", {"b1"}}, {"bat", {"b2"}}, {"bat", {"b3"}}, {"bi", {"two"}}},
                          kind.coded, kind.digraph));
        h.Search(0, "bat");
        EXPECT_EQ(h.Selected(), 0) << KindName(kind);
        EXPECT_EQ(h.Translations(), std::vector<std::string>({"b1"})) << KindName(kind);
    }
}

TEST(Lookup, DigraphCollationFindsWhatItSorts) {
    const std::vector<lxdict::Entry> entries = {
        {"cama", {"bed"}},  {"czar", {"tsar"}},   {"chico", {"boy"}}, {"dado", {"die"}},
        {"luz", {"light"}}, {"llama", {"flame"}}, {"mano", {"hand"}}, {"abeja", {"bee"}},
    };
    struct Case {
        bool digraph;
        std::vector<std::string> rows;
    };
    const Case kCases[] = {
        {false, {"abeja", "cama", "chico", "czar", "dado", "llama", "luz", "mano"}},
        {true, {"abeja", "cama", "czar", "chico", "dado", "luz", "llama", "mano"}},
    };
    for (const Case& c : kCases) {
        for (bool coded : {false, true}) {
            EngineHarness h;
            h.UseBytes(0, lxtest::MakeDictionary(entries, coded, c.digraph));
            h.Search(0, "llama");
            EXPECT_EQ(h.Rows(), c.rows) << (c.digraph ? "digraph" : "simple");
            EXPECT_EQ(h.Translations(), std::vector<std::string>({"flame"}));
        }
    }
}

TEST(Paging, MovesBySevenEntries) {
    constexpr int kCount = 200;
    struct Case {
        const char* what;
        std::string word;  // the look-up first made
        bool forward;
        bool select;
        Shown want;
    };
    const Case kCases[] = {
        {"forward from 100, nothing selected", NumberedHeadword(104), true, false,
         Expect(107, 121, -1, {}, "", IDC_HEADWORDS)},
        {"forward from 100, row 7 selected", NumberedHeadword(104), true, true,
         Expect(107, 121, 7, {"t0114", "u0114"}, "t0114", IDC_HEADWORDS)},
        {"back from 100, row 7 selected", NumberedHeadword(104), false, true,
         Expect(93, 107, 7, {"t0100", "u0100"}, "t0100", IDC_HEADWORDS)},
        {"back from 100, nothing selected", NumberedHeadword(104), false, false,
         Expect(93, 107, -1, {}, "", IDC_HEADWORDS)},
        // Cut short at either end: the entry at the window's edge stays selected.
        {"back at the first entry", NumberedHeadword(2), false, true,
         Expect(0, 14, 0, {"t0000", "u0000"}, "t0000", IDC_HEADWORDS)},
        {"forward at the last entry, selected", NumberedHeadword(kCount - 1), true, true,
         Expect(185, 199, 14, {"t0199", "u0199"}, "t0199", IDC_HEADWORDS)},
        {"forward near the last entry, selected", NumberedHeadword(185), true, true,
         Expect(185, 199, 10, {"t0195", "u0195"}, "t0195", IDC_HEADWORDS)},
        {"forward at the last entry", NumberedHeadword(kCount - 1), true, false,
         Expect(185, 199, -1, {}, "", IDC_HEADWORDS)},
    };
    for (const FileKind& kind : kFileKinds) {
        for (const Case& c : kCases) {
            EngineHarness h;
            h.UseBytes(0,
                       lxtest::MakeDictionary(NumberedEntries(kCount), kind.coded, kind.digraph));
            h.Search(0, c.word);
            if (c.forward) {
                PageForward(c.select ? TRUE : FALSE);
            } else {
                PageBack(c.select ? TRUE : FALSE);
            }
            h.driver().RunUntilIdle();
            ExpectShown(h, c.want, KindName(kind) + ": " + c.what);
        }
    }
}

TEST(Paging, BackInASmallDictionaryKeepsTheFirstEntry) {
    for (const FileKind& kind : kFileKinds) {
        EngineHarness h;
        h.UseBytes(0, lxtest::MakeDictionary(NumberedEntries(6), kind.coded, kind.digraph));
        h.Search(0, NumberedHeadword(3));
        ASSERT_EQ(h.Result(), "t0003") << KindName(kind);
        PageBack(TRUE);
        ExpectShown(h, Expect(0, 5, 0, {"t0000", "u0000"}, "t0000", IDC_HEADWORDS), KindName(kind));
    }
}

TEST(Paging, ForwardAsksForRowEightOnTop) {
    EngineHarness h;
    h.UseBytes(0, lxtest::MakeDictionary(NumberedEntries(200), false, false));
    h.Search(0, NumberedHeadword(104));
    PageForward(FALSE);
    // The list may stop at its last full page, but never above row 8.
    EXPECT_GT(h.TopIndex(), 0);
    EXPECT_LE(h.TopIndex(), 8);
}

TEST(Translations, RowChoicesAndTheWaitCursor) {
    EngineHarness h;
    h.UseBytes(0, lxtest::ThreeEntryExample());
    const int before = h.driver().Cursor().displayCount;
    h.Search(0, "etxe");
    ShowTranslations(2);
    EXPECT_EQ(h.Translations(), std::vector<std::string>({"water"}));
    EXPECT_EQ(h.Result(), "water");
    EXPECT_EQ(h.TranslationSelected(), 0);
    EXPECT_EQ(h.driver().Cursor().displayCount, before) << "every wait ended";
    EXPECT_GE(h.driver().MaxWaitDepth(), before + 2) << "the listing's wait inside the look-up's";
}

TEST(Translations, NothingBeforeAButtonWasPressed) {
    EngineHarness h;
    h.UseBytes(0, lxtest::ThreeEntryExample());
    h.Search(0, "etxe");
    bSearchDone = FALSE;
    ShowTranslations(0);
    EXPECT_EQ(h.Translations(), std::vector<std::string>({"house", "home"}));
    EXPECT_EQ(h.Result(), "house");
}

TEST(Translations, RowsOutsideTheWindowChangeNothing) {
    EngineHarness h;
    h.UseBytes(0, lxtest::ThreeEntryExample());
    h.Search(0, "etxe");
    for (int row : {-1, 15, 1000}) {
        SCOPED_TRACE("row " + std::to_string(row));
        ShowTranslations(row);
        EXPECT_EQ(h.Translations(), std::vector<std::string>({"house", "home"}));
        EXPECT_EQ(h.Result(), "house");
    }
}

TEST(Slots, LaterLookupsDoNotReadTheHeaderAgain) {
    EngineHarness h;
    h.UseBytes(0, lxtest::ThreeEntryExample());
    h.Search(0, "etxe");
    ASSERT_EQ(h.Result(), "house");
    // Spoil the signature on disk: the open stream and the header already read stay in use.
    lxtest::DictionaryBytes spoiled(lxtest::ThreeEntryExample());
    spoiled.SetByte(0, 'X');
    h.dir().Write("dict.dic", spoiled.bytes());
    h.Search(0, "ur");
    EXPECT_EQ(h.Result(), "water");
    EXPECT_TRUE(h.Boxes().empty());
    // Once the language changes the slot is reset, and the next open checks the file again.
    ResetDictionarySlot(0);
    h.Search(0, "ur");
    EXPECT_EQ(h.Boxes().size(), 1u);
    EXPECT_TRUE(h.Rows().empty());
}

TEST(Slots, TheStreamKeepsWhatALookupRead) {
    for (const FileKind& kind : kFileKinds) {
        EngineHarness h;
        h.UseBytes(0, lxtest::MakeDictionary(NumberedEntries(5000), kind.coded, kind.digraph));
        h.Search(0, NumberedHeadword(1234));
        ResetStreamCounters();
        h.Search(0, NumberedHeadword(1234));
        PageForward(TRUE);
        PageBack(TRUE);
        EXPECT_EQ(GetStreamCounters().lSystemCalls, 0u) << KindName(kind);
        EXPECT_EQ(h.Result(), "t1237") << KindName(kind);  // row 7 after the moves
        h.Search(0, NumberedHeadword(4321));
        EXPECT_GT(GetStreamCounters().lSystemCalls, 0u) << KindName(kind);
        EXPECT_EQ(h.Result(), "t4321") << KindName(kind);
    }
}

TEST(Slots, OpenOnceAndSwitch) {
    EngineHarness h;
    h.UseBytes(0, lxtest::ThreeEntryExample(), "a.dic");
    h.UseBytes(1, lxtest::MakeDictionary(NumberedEntries(30), true, false), "b.dic");
    h.Search(0, "ur");
    DictionaryStream* first = aSlots[0].stream;
    h.Search(1, NumberedHeadword(20));
    EXPECT_EQ(h.Result(), "t0020");
    h.Search(0, "etxe");
    EXPECT_EQ(h.Result(), "house");
    EXPECT_EQ(aSlots[0].stream, first) << "the stream stays open";
    EXPECT_NE(aSlots[1].stream, nullptr);
    EXPECT_NE(aSlots[1].codeTree, nullptr);
    EXPECT_EQ(lpCurrentStream, aSlots[0].stream);
    EXPECT_EQ(lpCurrentTree, nullptr);
    CloseAllDictionaries();
    EXPECT_EQ(aSlots[0].stream, nullptr);
    EXPECT_EQ(aSlots[1].stream, nullptr);
    EXPECT_TRUE(h.Boxes().empty());
}

}  // namespace
