// The reader's limits, refused files and files that lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/engine_harness.h"

namespace {

using lxtest::DictionaryBytes;
using lxtest::EngineHarness;

// Reads entry 0 of a one-entry file as a row and lists its translations.
struct EntryView {
    std::string headword;
    std::vector<std::string> items;
};

EntryView ReadOnlyEntry(EngineHarness& h, const std::string& bytes, std::int32_t index = 0) {
    h.UseBytes(0, bytes);
    nCurrentSlot = 0;
    bSearchDone = TRUE;
    EntryView v;
    if (!OpenDictionary()) {
        return v;
    }
    EntryRecord rec;
    ReadEntry(rec, index);
    AddHeadwordRow(rec, 0);
    ShowTranslations(0);
    v.headword = rec.text;
    v.items = h.Translations();
    return v;
}

// The index table's start: entry 0 is written right after the table.
std::size_t IndexStart(const std::string& bytes) {
    const DictionaryBytes d(bytes);
    const std::int32_t count = d.Long(60);
    for (std::size_t at = 64; at + 4 <= bytes.size(); ++at) {
        if (d.Long(at) == static_cast<std::int32_t>(at) + 4 * count) {
            return at;
        }
    }
    return 0;
}

std::string Repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

std::vector<std::string> Items(int n, const std::string& text) {
    return std::vector<std::string>(static_cast<std::size_t>(n), text);
}

TEST(Limits, HeadwordsAndItems) {
    struct Case {
        const char* what;
        bool coded;
        lxdict::Entry entry;
        EntryView want;
    };
    const std::string x78 = Repeat('x', 78);
    const std::string x79 = Repeat('x', 79);
    const std::string x80 = Repeat('x', 80);
    const std::string i79 = Repeat('i', 79);
    const std::string i80 = Repeat('i', 80);
    std::vector<std::string> hundred = Items(100, "w");
    std::vector<std::string> hundredOne = Items(101, "w");
    std::vector<std::string> long79 = Items(9, i79);  // coded ones cross many decoding batches
    const Case kCases[] = {
        // Plain headwords: 78 bytes fit; a longer one spills into the first item.
        {"plain 78", false, {x78, {"a", "b"}}, {x78, {"a", "b"}}},
        {"plain 79", false, {x79, {"a", "b"}}, {x78, {"\na", "b"}}},
        {"plain 80", false, {x80, {"a", "b"}}, {x78, {"x\na", "b"}}},
        // Coded headwords: 79 symbols fit; 80 list one empty item, longer ones their rest.
        {"coded 79", true, {x79, {"a", "b"}}, {x79, {"a", "b"}}},
        {"coded 80", true, {x80, {"a", "b"}}, {x79, {""}}},
        {"coded 82", true, {x80 + "yz", {"a", "b"}}, {x79, {"yz"}}},
        // Items: 79 characters fit, 80 end the list.
        {"plain item 79", false, {"h", {i79, "b"}}, {"h", {i79, "b"}}},
        {"plain item 80", false, {"h", {i80, "b", "c"}}, {"h", {i80}}},
        {"coded item 80", true, {"h", {"a", i80 + "i", "c"}}, {"h", {"a", i80}}},
        // 100 items are all listed; the 100th ',' ends the list.
        {"plain 100 items", false, {"h", hundred}, {"h", hundred}},
        {"plain 101 items", false, {"h", hundredOne}, {"h", hundred}},
        {"coded 101 items", true, {"h", hundredOne}, {"h", hundred}},
        {"coded long items", true, {"h", long79}, {"h", long79}},
        // Empty translations and spaces.
        {"plain empty", false, {"h", {""}}, {"h", {""}}},
        {"coded empty", true, {"h", {""}}, {"h", {""}}},
        {"comma and space", false, {"h", {"a", " b"}}, {"h", {"a", " b"}}},
        {"spaces stay", true, {" h ", {" a "}}, {" h ", {" a "}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EngineHarness h;
        const EntryView got =
            ReadOnlyEntry(h, lxtest::MakeDictionary({c.entry}, c.coded, false, false));
        EXPECT_EQ(got.headword, c.want.headword);
        EXPECT_EQ(got.items, c.want.items);
        EXPECT_EQ(h.Result(), c.want.items.empty() ? "" : c.want.items[0]);
        EXPECT_TRUE(h.Boxes().empty());
    }
}

TEST(Limits, EmptyFirstItemDisablesOk) {
    EngineHarness h;
    ReadOnlyEntry(h, lxtest::MakeDictionary({{"h", {"a"}}}, false, false));
    EXPECT_TRUE(h.OkEnabled());
    ReadOnlyEntry(h, lxtest::MakeDictionary({{"h", {"", "b"}}}, false, false));
    EXPECT_EQ(h.Result(), "");
    EXPECT_FALSE(h.OkEnabled());
}

TEST(Limits, PlainEntryRowOffset) {
    // "word" 0A "A,B" 00 at offset p: the row's translations start at p + 5.
    EngineHarness h;
    const std::string bytes = lxtest::MakeDictionary({{"word", {"A", "B"}}}, false, false);
    const EntryView v = ReadOnlyEntry(h, bytes);
    EXPECT_EQ(v.headword, "word");
    EXPECT_EQ(alRowOffset[0], DictionaryBytes(bytes).Long(64) + 5);
    EXPECT_EQ(v.items, std::vector<std::string>({"A", "B"}));
}

// Every way the program refuses a file: IDS_ERROR_DICTIONARY with IDS_ERROR_CAPTION, every time.
TEST(Refusal, BadFilesShowMessage203EveryTime) {
    const std::string good = lxtest::MakeDictionary(lxtest::NumberedEntries(20), false, false);
    const std::string coded = lxtest::MakeDictionary(lxtest::NumberedEntries(20), true, false);
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file at all
    };
    auto changed = [](const std::string& b, std::size_t at, unsigned char v) {
        DictionaryBytes d(b);
        d.SetByte(at, v);
        return d.bytes();
    };
    auto withCount = [](const std::string& b, std::int32_t n) {
        DictionaryBytes d(b);
        d.SetCount(n);
        return d.bytes();
    };
    std::string deepTree = good.substr(0, 64);
    deepTree[56] = 1;
    deepTree += std::string(80, '\xFF');  // 640 one-bits: inner nodes beyond 511
    const Case kCases[] = {
        {"missing file", ""},
        {"first signature byte", changed(good, 0, 'l')},
        {"line feed in the signature", changed(good, 10, ' ')},
        {"last signature byte", changed(good, 55, 0x1B)},
        {"shorter than the header", good.substr(0, 63)},
        {"only a signature", good.substr(0, 56)},
        {"count 0", withCount(good, 0)},
        {"count -1", withCount(good, -1)},
        {"count INT32_MIN", withCount(good, INT32_MIN)},
        {"coded without a tree", coded.substr(0, 64)},
        {"coded tree cut short", coded.substr(0, 66)},
        {"tree of more than 511 nodes", deepTree},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EngineHarness h;
        if (c.bytes.empty()) {
            h.UsePath(0, h.dir().path() + "/absent.dic");
        } else {
            h.UseBytes(0, c.bytes);
        }
        for (int attempt = 1; attempt <= 2; ++attempt) {
            h.Search(0, "hitz0005");
            const auto boxes = h.Boxes();
            ASSERT_EQ(boxes.size(), static_cast<std::size_t>(attempt));
            EXPECT_EQ(boxes.back().text, "Ez dut hiztegia aurkitu");
            EXPECT_EQ(boxes.back().caption, "Lexaro --- Hutsa");
            EXPECT_EQ(boxes.back().owner, nullptr);
            EXPECT_EQ(boxes.back().type, MB_SYSTEMMODAL | MB_ICONEXCLAMATION);
            EXPECT_TRUE(h.Rows().empty());
            EXPECT_EQ(aSlots[0].header.count, 0) << "the slot is back to its reset";
            EXPECT_EQ(aSlots[0].codeTree, nullptr);
        }
        EXPECT_NE(std::string(aSlots[0].path), "") << "the path is kept";
    }
}

// Files that lie about offsets or lengths: no crash, no read outside the file, no box; the
// text that can be read is shown.
TEST(Corruption, LyingFilesGiveWhatCanBeRead) {
    for (bool coded : {false, true}) {
        const std::string good = lxtest::MakeDictionary(lxtest::NumberedEntries(20), coded, false);
        struct Case {
            const char* what;
            DictionaryBytes file;
        };
        std::vector<Case> cases;
        auto mutate = [&](const char* what, auto change) {
            DictionaryBytes d(good);
            change(d);
            cases.push_back({what, d});
        };
        const std::size_t idx = IndexStart(good);
        mutate("offset past the end", [&](DictionaryBytes& d) { d.SetLong(idx + 4 * 5, 1 << 30); });
        mutate("negative offset", [&](DictionaryBytes& d) { d.SetLong(idx + 4 * 5, -100); });
        mutate("offset -1", [&](DictionaryBytes& d) { d.SetLong(idx + 4 * 5, -1); });
        mutate("offset into the header", [&](DictionaryBytes& d) { d.SetLong(idx + 4 * 5, 3); });
        mutate("an offset near 2^31, then a far negative one", [&](DictionaryBytes& d) {
            d.SetLong(idx + 4 * 5, 0x7FFFFFF0);
            d.SetLong(idx + 4 * 6, -637534233);
        });
        mutate("count far beyond the index", [&](DictionaryBytes& d) { d.SetCount(0x7FFFFFFF); });
        mutate("count a little beyond", [&](DictionaryBytes& d) { d.SetCount(40); });
        mutate("last entry without terminator",
               [&](DictionaryBytes& d) { d.Truncate(good.size() - 1); });
        mutate("index table cut short", [&](DictionaryBytes& d) { d.Truncate(idx + 4 * 10 + 2); });
        for (const Case& c : cases) {
            const std::string what = std::string(coded ? "coded: " : "plain: ") + c.what;
            for (const char* word : {"hitz0005", "hitz0019", "a", "zzz", "hitz0010"}) {
                EngineHarness h;
                h.UseBytes(0, c.file.bytes());
                h.Search(0, word);
                EXPECT_TRUE(h.Boxes().empty()) << what << ", " << word;
                EXPECT_LE(h.Rows().size(), 15u) << what;
                for (int row = 0; row < static_cast<int>(h.Rows().size()); ++row) {
                    ShowTranslations(row);
                    EXPECT_LE(h.Translations().size(), 100u) << what;
                }
                PageForward(TRUE);
                PageBack(TRUE);
            }
        }
    }
}

TEST(Corruption, WhatALyingFileShows) {
    for (bool coded : {false, true}) {
        const std::string good = lxtest::MakeDictionary(
            {{"aita", {"father"}}, {"etxe", {"house", "home"}}, {"ur", {"water", "rain"}}}, coded,
            false);
        const std::string kind = coded ? "coded" : "plain";
        {
            // The last entry loses its end: the items read so far are the list.
            DictionaryBytes d(good);
            d.Truncate(good.size() - 1);
            EngineHarness h;
            const EntryView v = ReadOnlyEntry(h, d.bytes(), 2);
            EXPECT_EQ(v.headword, "ur") << kind;
            ASSERT_FALSE(v.items.empty()) << kind;
            EXPECT_EQ(v.items[0], "water") << kind;
            EXPECT_LE(v.items.size(), 2u) << kind;
        }
        for (std::int32_t offset : {-1, -100, 1 << 30, static_cast<std::int32_t>(good.size())}) {
            // An offset outside the file reads as an empty entry.
            DictionaryBytes d(good);
            d.SetLong(IndexStart(good) + 4, offset);
            EngineHarness h;
            const EntryView v = ReadOnlyEntry(h, d.bytes(), 1);
            EXPECT_EQ(v.headword, "") << kind << " offset " << offset;
            EXPECT_EQ(v.items, std::vector<std::string>({""})) << kind << " offset " << offset;
        }
        {
            // An index slot past the end of the file.
            DictionaryBytes d(good);
            d.SetCount(1000);
            EngineHarness h;
            const EntryView v = ReadOnlyEntry(h, d.bytes(), 999);
            EXPECT_EQ(v.headword, "") << kind;
            EXPECT_EQ(v.items, std::vector<std::string>({""})) << kind;
        }
    }
}

TEST(Corruption, PlainHeadwordWithoutLineFeedAtTheEnd) {
    // The whole rest of the file is a headword: read 79 bytes at most, as always.
    DictionaryBytes d(lxtest::MakeDictionary({{"a", {"b"}}}, false, false));
    const std::size_t entry = static_cast<std::size_t>(d.Long(64));
    d.Truncate(entry);
    std::string bytes = d.bytes() + std::string(200, 'q');
    EngineHarness h;
    const EntryView v = ReadOnlyEntry(h, bytes);
    EXPECT_EQ(v.headword, std::string(78, 'q'));
    ASSERT_EQ(v.items.size(), 1u);
    EXPECT_EQ(v.items[0], std::string(80, 'q'));
}

}  // namespace
