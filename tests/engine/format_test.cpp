// The file format's worked examples, the buffered stream and coded-text decoding.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/file/mapped_files.h"
#include "tests/support/engine_harness.h"

namespace {

using lxtest::DecodeSymbol;
using lxtest::TempDir;

// Opens a file as the current stream, as OpenDictionary would. Mapped: its handle has been
// read often enough before for the layer to map the file, so that the stream reads through the
// layer's view of it, as it does after many look-ups in a large dictionary.
class StreamFile {
  public:
    explicit StreamFile(const std::string& bytes, bool bMapped = false) {
        path_ = dir_.Write("s.bin", bytes);
        OFSTRUCT of;
        const HFILE h = OpenFile(path_.c_str(), &of, OF_READ);
        EXPECT_NE(h, HFILE_ERROR);
        for (int i = 0; bMapped && i <= lx::kReadsBeforeMap; ++i) {
            char c;
            _lread(h, &c, 1);
        }
        EXPECT_EQ(_lview(h, nullptr) != nullptr, bMapped);
        stream_ = StreamOpen(h);
        lpCurrentStream = stream_;
    }
    ~StreamFile() {
        FreeCodeTree(lpCurrentTree);
        lpCurrentTree = nullptr;
        lpCurrentStream = nullptr;
        StreamClose(stream_);
    }
    DictionaryStream* get() const { return stream_; }
    const std::string& path() const { return path_; }

  private:
    TempDir dir_;
    std::string path_;
    DictionaryStream* stream_ = nullptr;
};

TEST(WorkedExample, WriterMakesTheThreeEntryFileByteForByte) {
    const std::string expected = lxtest::ThreeEntryExample();
    ASSERT_EQ(expected.size(), 113u);
    const std::string written = lxtest::MakeDictionary(
        {{"aita", {"father"}}, {"etxe", {"house", "home"}}, {"ur", {"water"}}}, false, false);
    EXPECT_EQ(written, expected);
}

TEST(WorkedExample, CodedTreeAndEntry) {
    StreamFile f(std::string(64, 'h') + lxtest::ExampleTreeBytes() + lxtest::ExampleEntryBytes());
    StreamSeek(f.get(), 64);
    lpCurrentTree = ReadCodeTree();
    ASSERT_NE(lpCurrentTree, nullptr);
    EXPECT_EQ(StreamTell(f.get()), 68);
    ASSERT_NE(lpCurrentTree->child0, nullptr);
    EXPECT_EQ(lpCurrentTree->child0->child0, nullptr);
    EXPECT_EQ(lpCurrentTree->child0->symbol, 0x0A);
    char line[kTextSize];
    ReadCodedLine(line);
    EXPECT_STREQ(line, "ab\n");
    EXPECT_EQ(DecodeSymbol(), 'b');
    EXPECT_EQ(DecodeSymbol(), 'a');
    EXPECT_EQ(DecodeSymbol(), 0x0A);
}

TEST(WorkedExample, WriterMakesTheExampleCode) {
    // Frequencies that give the example's code: 0x0A most frequent, 'a' and 'b' equal.
    std::array<std::uint64_t, 256> freq{};
    freq[0x0A] = 4;
    freq['a'] = 2;
    freq['b'] = 2;
    const lxdict::HuffmanCode code = lxdict::BuildHuffmanCode(freq);
    EXPECT_EQ(code.codes[0x0A], std::vector<bool>({false}));
    EXPECT_EQ(code.codes['a'], std::vector<bool>({true, false}));
    EXPECT_EQ(code.codes['b'], std::vector<bool>({true, true}));
    EXPECT_EQ(code.tree.size(), 29u);
}

TEST(Huffman, CodeIsOptimalAndPrefixFree) {
    struct Case {
        std::vector<std::pair<int, std::uint64_t>> freq;
        std::uint64_t bits;  // total coded length of the frequencies
    };
    const Case kCases[] = {
        {{{'a', 1}, {'b', 1}}, 2},
        {{{'a', 1}, {'b', 1}, {'c', 2}}, 6},
        {{{'a', 5}, {'b', 9}, {'c', 12}, {'d', 13}, {'e', 16}, {'f', 45}}, 224},
        {{{'x', 7}}, 7},  // one symbol: still one bit each, with a spare leaf
        {{{0, 3}}, 3},    // one symbol that is 0x00: the spare leaf is another byte
    };
    for (const Case& c : kCases) {
        std::array<std::uint64_t, 256> freq{};
        for (auto [s, n] : c.freq) {
            freq[static_cast<std::size_t>(s)] = n;
        }
        const lxdict::HuffmanCode code = lxdict::BuildHuffmanCode(freq);
        std::uint64_t total = 0;
        for (auto [s, n] : c.freq) {
            EXPECT_FALSE(code.codes[static_cast<std::size_t>(s)].empty()) << "symbol " << s;
            total += n * code.codes[static_cast<std::size_t>(s)].size();
        }
        EXPECT_EQ(total, c.bits) << "case with " << c.freq.size() << " symbols";
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                const auto& ca = code.codes[static_cast<std::size_t>(a)];
                const auto& cb = code.codes[static_cast<std::size_t>(b)];
                if (a == b || ca.empty() || cb.empty() || ca.size() > cb.size()) {
                    continue;
                }
                EXPECT_FALSE(std::equal(ca.begin(), ca.end(), cb.begin()))
                    << a << " is a prefix of " << b;
            }
        }
    }
}

TEST(Decode, SingleLeafTreeReadsNoBits) {
    struct Case {
        unsigned char symbol;
        std::string line;
    };
    const Case kCases[] = {
        {'q', std::string(80, 'q')},
        {0x0A, "\n"},
    };
    for (const Case& c : kCases) {
        // Bit 0, then the 8 symbol bits: 0sssssss s0000000.
        const std::string tree = {static_cast<char>(c.symbol >> 1),
                                  static_cast<char>((c.symbol & 1) << 7)};
        StreamFile f(tree + "\xFF\xFF");
        lpCurrentTree = ReadCodeTree();
        ASSERT_NE(lpCurrentTree, nullptr);
        EXPECT_EQ(lpCurrentTree->child0, nullptr);
        EXPECT_EQ(lpCurrentTree->symbol, c.symbol);
        const LONG at = StreamTell(f.get());
        EXPECT_EQ(DecodeSymbol(), c.symbol);
        EXPECT_EQ(StreamTell(f.get()), at) << "no bit is read for a one-leaf tree";
        char line[kTextSize];
        ReadCodedLine(line);
        EXPECT_EQ(std::string(line), c.line) << "symbol " << int(c.symbol);
    }
}

int Depth(const CodeTreeNode* node) {
    return node->child0 == nullptr ? 0 : 1 + std::max(Depth(node->child0), Depth(node->child1));
}

// One symbol one bit at a time, walking the tree: what decoding in place must match.
int SymbolBitByBit() {
    const CodeTreeNode* node = lpCurrentTree;
    while (node->child0 != nullptr) {
        const int bit = ReadBit();
        if (bit < 0) {
            return -1;
        }
        node = bit != 0 ? node->child1 : node->child0;
    }
    return node->symbol;
}

std::string LineBitByBit() {
    ResetBitReader();
    std::string line;
    for (int symbol = 0; line.size() < kCodedLineSymbols && symbol != 0x0A;) {
        symbol = SymbolBitByBit();
        if (symbol < 0) {
            break;
        }
        line += static_cast<char>(symbol);
    }
    return line;
}

// A part of a text whose letters are as frequent as Fibonacci numbers say: its code tree is
// deep, with many codes of two bytes. 300 parts hold it all.
std::string FibonacciText(int nPart) {
    static const std::string text = [] {
        std::string letters;
        for (int k = 0, a = 1, b = 1; k < 20; ++k, b = a + b, a = b - a) {
            letters.append(static_cast<std::size_t>(a), static_cast<char>(0xC0 + k));
        }
        std::string mixed;  // every 7919th letter: the rare ones spread over the text
        for (std::size_t i = 0; i < letters.size(); ++i) {
            mixed += letters[i * 7919 % letters.size()];
        }
        return mixed;
    }();
    return text.substr(static_cast<std::size_t>(nPart) * 60 % text.size(), 60);
}

// Decoding in place takes up to eight bits at a step, from the layer's view or from the
// stream's blocks: every symbol, line and stream position is the one a bit at a time gives,
// for codes of one to more than eight bits, from every third byte of the text, across the
// blocks' ends and on to the end of the file.
TEST(Decode, InPlaceDecodesAsBitByBit) {
    std::vector<lxdict::Entry> entries;
    for (int i = 0; i < 300; ++i) {
        // Skewed letters, so that the rare ones get codes longer than a byte.
        std::string word(static_cast<std::size_t>(3 + i % 9), 'a');
        word[0] = static_cast<char>("abcdefghijklmnopqrstuvwxyz0123456789"[i % 36]);
        word[1] = static_cast<char>('a' + (i * 7) % 3);
        entries.push_back({word + std::to_string(i), {FibonacciText(i)}});
    }
    const std::string bytes = lxtest::MakeDictionary(entries, true, false);
    struct Decoded {
        std::vector<int> symbols;
        std::vector<LONG> positions;
        std::vector<std::string> lines;
    };
    enum Way { kBitByBit, kFromBlocks, kFromView };
    Decoded decoded[3];
    int nDepth = 0;
    for (const Way way : {kBitByBit, kFromBlocks, kFromView}) {
        StreamFile f(bytes, way == kFromView);
        StreamSeek(f.get(), 64);
        lpCurrentTree = ReadCodeTree();
        ASSERT_NE(lpCurrentTree, nullptr);
        nDepth = Depth(lpCurrentTree);
        const LONG lText = StreamTell(f.get());
        Decoded& d = decoded[way];
        ResetBitReader();
        for (;;) {
            const int symbol = way == kBitByBit ? SymbolBitByBit() : DecodeNextSymbol();
            if (symbol < 0) {
                break;
            }
            d.symbols.push_back(symbol);
            d.positions.push_back(StreamTell(f.get()));
        }
        for (LONG at = lText; at <= static_cast<LONG>(bytes.size()); at += 3) {
            StreamSeek(f.get(), at);
            if (way == kBitByBit) {
                d.lines.push_back(LineBitByBit());
                const int symbol = SymbolBitByBit();
                d.lines.emplace_back(1, static_cast<char>(symbol < 0 ? 0x0A : symbol));
                continue;
            }
            char line[kTextSize];
            ReadCodedLine(line);
            d.lines.emplace_back(line);
            d.lines.emplace_back(1, static_cast<char>(DecodeSymbol()));
        }
    }
    EXPECT_GT(nDepth, 12) << "many codes are longer than a byte";
    EXPECT_GT(bytes.size(), 4 * static_cast<std::size_t>(kStreamBlockSize)) << "blocks' ends";
    EXPECT_GT(decoded[kBitByBit].symbols.size(), bytes.size());
    for (const Way way : {kFromBlocks, kFromView}) {
        SCOPED_TRACE(way);
        EXPECT_EQ(decoded[way].symbols, decoded[kBitByBit].symbols);
        EXPECT_EQ(decoded[way].positions, decoded[kBitByBit].positions);
        EXPECT_EQ(decoded[way].lines, decoded[kBitByBit].lines);
    }
}

TEST(Decode, EndOfFileEndsLinesAndSymbols) {
    // "ab" 0x0A "ba" 0x0A cut after its first byte: 10 11 0 11 1 -> "ab\n" then 'b'.
    StreamFile f(lxtest::ExampleTreeBytes() + "\xB7");
    lpCurrentTree = ReadCodeTree();
    ASSERT_NE(lpCurrentTree, nullptr);
    char line[kTextSize];
    ReadCodedLine(line);
    EXPECT_STREQ(line, "ab\n");
    EXPECT_EQ(DecodeSymbol(), 'b');
    EXPECT_EQ(DecodeSymbol(), 0x0A) << "the end of the file decodes as 0x0A";
    EXPECT_EQ(ReadBit(), -1);
    // A line that meets the end of the file has no 0x0A.
    StreamSeek(f.get(), 4);
    ReadCodedLine(line);
    EXPECT_STREQ(line, "ab\n");
    StreamSeek(f.get(), 4 + 1);
    ReadCodedLine(line);  // a line that starts at the end of the file is empty
    EXPECT_STREQ(line, "");
}

TEST(Decode, UnreadableTrees) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string deep;  // 300 inner nodes down child0, each with a leaf on child1: 601 nodes
    {
        std::vector<bool> bits;
        for (int i = 0; i < 300; ++i) {
            bits.push_back(true);
        }
        for (int i = 0; i < 301; ++i) {
            bits.push_back(false);
            for (int k = 0; k < 8; ++k) {
                bits.push_back(((0x61 >> (7 - k)) & 1) != 0);
            }
        }
        for (std::size_t i = 0; i < bits.size(); i += 8) {
            unsigned char b = 0;
            for (std::size_t k = 0; k < 8 && i + k < bits.size(); ++k) {
                b = static_cast<unsigned char>(b | (bits[i + k] ? 0x80 >> k : 0));
            }
            deep.push_back(static_cast<char>(b));
        }
    }
    const Case kCases[] = {
        {"empty", ""},
        {"cut inside a leaf", std::string("\x82", 1)},
        {"cut after the first subtree", std::string("\x82\xA6", 2)},
        {"more than 511 nodes", deep},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        StreamFile f(c.bytes);
        EXPECT_EQ(ReadCodeTree(), nullptr);
    }
}

// The same reads from blocks filled by system calls and from the layer's view of the file.
TEST(Stream, LineReadByteReadAndEnd) {
    for (const bool bMapped : {false, true}) {
        SCOPED_TRACE(bMapped ? "view" : "blocks");
        const std::string text = std::string(100, 'x') + "\nab\n\xFF";
        StreamFile f(text, bMapped);
        DictionaryStream* s = f.get();
        char line[kTextSize];
        struct Case {
            LONG at;
            std::string line;  // what the line read of at most 79 bytes gives
            LONG after;
        };
        const Case kCases[] = {
            {0, std::string(79, 'x'), 79},           // at most 79 bytes
            {30, std::string(70, 'x') + "\n", 101},  // stops after the 0x0A
            {101, "ab\n", 104},
            {104, "\xFF", 105},  // 0xFF is an ordinary byte, then the end
            {105, "", 105},      // at the end the line is empty
            {-4, "", -4},        // a negative offset reads nothing
            {1000, "", 1000},
            {INT32_MAX, "", INT32_MAX},  // the last 32-bit position is never read
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE("line at " + std::to_string(c.at));
            StreamSeek(s, c.at);
            const int n = StreamGetLine(s, line, kLineSize);
            EXPECT_EQ(std::string(line), c.line);
            EXPECT_EQ(n, static_cast<int>(c.line.size()));
            EXPECT_EQ(StreamTell(s), c.after);
        }
        char four[4];
        StreamSeek(s, 103);
        EXPECT_EQ(StreamRead(s, four, 4), 2u) << "a 4-byte read cut by the end";
    }
}

// A read that wants bytes the file does not have says so until the stream is closed, so that a
// tool can report a file cut short; reads that find what they look for, and peeks, do not.
TEST(Stream, AReadPastTheEndIsRememberedUntilTheClose) {
    struct Case {
        const char* what;
        void (*read)(DictionaryStream* s);
        bool bPastEnd;
    };
    const Case kCases[] = {
        {"every byte, one at a time, up to the last",
         [](DictionaryStream* s) {
             StreamSeek(s, 0);
             while (StreamTell(s) < 8) {
                 StreamGetByte(s);
             }
         },
         false},
        {"a line that ends with its 0x0A at the end",
         [](DictionaryStream* s) {
             char line[kTextSize];
             StreamSeek(s, 5);
             StreamGetLine(s, line, kLineSize);
         },
         false},
        {"a line cut by the buffer's size",
         [](DictionaryStream* s) {
             char line[4];
             StreamSeek(s, 0);
             StreamGetLine(s, line, sizeof line);
         },
         false},
        {"a peek at the end",
         [](DictionaryStream* s) {
             const BYTE* lpData = nullptr;
             StreamSeek(s, 8);
             StreamPeek(s, lpData);
         },
         false},
        {"a byte after the last",
         [](DictionaryStream* s) {
             StreamSeek(s, 8);
             StreamGetByte(s);
         },
         true},
        {"a byte at a negative offset",
         [](DictionaryStream* s) {
             StreamSeek(s, -4);
             StreamGetByte(s);
         },
         true},
        {"a block cut by the end",
         [](DictionaryStream* s) {
             char four[4];
             StreamSeek(s, 6);
             StreamRead(s, four, 4);
         },
         true},
        {"a line cut by the end before its 0x0A",
         [](DictionaryStream* s) {
             char line[kTextSize];
             StreamSeek(s, 0);
             StreamGetLine(s, line, kLineSize);
             StreamGetLine(s, line, kLineSize);
             StreamGetLine(s, line, kLineSize);
         },
         true},
    };
    for (const bool bMapped : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (bMapped ? ", view" : ", blocks"));
            StreamFile f("abcd\nef\n", bMapped);
            c.read(f.get());
            EXPECT_EQ(StreamReadPastEnd(f.get()) != FALSE, c.bPastEnd);
            StreamSeek(f.get(), 0);
            EXPECT_EQ(StreamReadPastEnd(f.get()) != FALSE, c.bPastEnd) << "a seek keeps it";
        }
    }
}

// A file read through the layer's view and then cut short by another program: the pages past
// its new end read as zeros (an empty line, NUL bytes), the process goes on, and what is left
// of the file still reads as before.
TEST(Stream, AViewOfAFileCutShortReadsZeros) {
    std::string bytes(3 * 4096, 'x');
    bytes[10] = '\n';
    StreamFile f(bytes, true);
    DictionaryStream* s = f.get();
    ASSERT_EQ(::truncate(f.path().c_str(), 100), 0);
    char line[kTextSize];
    StreamSeek(s, 2 * 4096 + 7);
    EXPECT_EQ(StreamGetLine(s, line, kLineSize), kLineSize - 1);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(StreamGetByte(s), 0);
    StreamSeek(s, 99);
    EXPECT_EQ(StreamGetByte(s), 'x');
    StreamSeek(s, 0);
    EXPECT_EQ(StreamGetLine(s, line, kLineSize), 11);
    EXPECT_STREQ(line, "xxxxxxxxxx\n");
}

// A (sparse) file larger than 32-bit offsets reach: the block that ends at the last one is
// read, and the reads after it still find the right bytes.
TEST(Stream, FileBeyondTheLastOffset) {
    TempDir dir;
    const std::string p = dir.Write("big.bin", "head");
    const off_t kLastBlock = 0x80000000LL - kStreamBlockSize;
    {
        const int fd = ::open(p.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "tail and beyond", 15, kLastBlock + kStreamBlockSize - 4), 15);
        ::close(fd);
    }
    OFSTRUCT of;
    DictionaryStream* s = StreamOpen(OpenFile(p.c_str(), &of, OF_READ));
    ASSERT_NE(s, nullptr);
    StreamSeek(s, INT32_MAX - 3);
    char three[4] = {};
    EXPECT_EQ(StreamRead(s, three, 4), 3u) << "the last 32-bit position is never read";
    EXPECT_EQ(std::string(three), "tai");
    StreamSeek(s, 1);
    EXPECT_EQ(StreamGetByte(s), 'e');
    StreamSeek(s, kLastBlock);
    EXPECT_EQ(StreamGetByte(s), 0);
    // A lying offset far below the block just read is outside the file, however far apart.
    StreamSeek(s, INT32_MIN + 5);
    EXPECT_EQ(StreamGetByte(s), -1);
    StreamClose(s);
}

// A plain headword compared where it lies in the map must be exactly what ReadEntry copies out
// of the stream, whatever the line holds: the same bytes, ended at the same place.
TEST(Stream, HeadwordsInPlaceAreWhatTheStreamReads) {
    const std::string kLong(90, 'x');
    const std::vector<std::string> kLines = {
        "etxe\nhouse",                   // the usual entry
        "\nempty",                       // an empty headword
        "ab\0cd\nnul",                   // a NUL inside: the text ends one byte before it
        kLong.substr(0, 78) + "\nmax",   // the longest line that ends in 0x0A
        kLong.substr(0, 79) + "\nlong",  // one byte more: the line is cut at 79 bytes
        kLong,                           // no line end at all within the first 79 bytes
        "end-of-file",                   // the last entry, cut by the file's end
    };
    std::string entries;
    std::vector<std::int32_t> offsets;
    const std::int32_t lFirst = 64 + 4 * static_cast<std::int32_t>(kLines.size());
    for (const std::string& line : kLines) {
        offsets.push_back(lFirst + static_cast<std::int32_t>(entries.size()));
        entries += line;
        entries += (&line == &kLines.back()) ? "" : std::string(1, '\0');
    }
    std::string file(64, '\0');
    for (std::int32_t o : offsets) {
        for (int k = 0; k < 4; ++k) {
            file += static_cast<char>((o >> (8 * k)) & 0xFF);
        }
    }
    file += entries;
    DictionarySlot& slot = aSlots[nCurrentSlot];
    const DictionarySlot saved = slot;
    slot.header.coded = 0;
    slot.indexOffset = 64;
    StreamFile blocks(file, false);
    std::vector<std::string> read;
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        EntryRecord rec{};
        ReadEntry(rec, static_cast<std::int32_t>(i));
        read.push_back(rec.text);
    }
    StreamFile mapped(file, true);
    // The stream takes up the layer's view at its first read after the layer has mapped it.
    StreamSeek(mapped.get(), 0);
    StreamGetByte(mapped.get());
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const char* lpText = nullptr;
        const char* lpEnd = nullptr;
        std::int32_t lOffset = 0;
        const bool bInPlace =
            EntryHeadwordInPlace(static_cast<std::int32_t>(i), lpText, lpEnd, &lOffset) != FALSE;
        // Only the line the file's end cuts short is left to the stream, which reports it.
        EXPECT_EQ(bInPlace, i + 1 != kLines.size());
        if (bInPlace) {
            EXPECT_EQ(std::string(lpText, lpEnd), read[i]);
            EXPECT_EQ(lOffset, offsets[i]);
        }
        EntryRecord rec{};
        ReadEntry(rec, static_cast<std::int32_t>(i));
        EXPECT_EQ(std::string(rec.text), read[i]);
    }
    slot = saved;
}

TEST(Stream, KeepsRecentBlocks) {
    std::string bytes(static_cast<std::size_t>(kStreamBlockCount + 8) * 2048, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    StreamFile f(bytes);
    DictionaryStream* s = f.get();
    ResetStreamCounters();
    // Two places far apart, read in turn: each block is fetched once.
    for (int round = 0; round < 10; ++round) {
        for (LONG at : {LONG{100}, LONG{40000}}) {
            StreamSeek(s, at + round);
            EXPECT_EQ(StreamGetByte(s), static_cast<unsigned char>((at + round) * 7));
        }
    }
    const StreamCounters c = GetStreamCounters();
    EXPECT_LE(c.lSystemCalls, 4u);
    EXPECT_EQ(c.lBytesRead, 2u * kStreamBlockSize);
    // More places than blocks: the oldest are read again, the content stays right.
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < kStreamBlockCount + 4; ++k) {
            const LONG at = k * 2048 + 5;
            StreamSeek(s, at);
            ASSERT_EQ(StreamGetByte(s), static_cast<unsigned char>(at * 7)) << at;
        }
    }
}

// Blocks a closed stream gave back are filled again by the next one: it sees its own file's
// bytes and its own end, never what the last file left in them.
TEST(Stream, BlocksOfAClosedStreamHoldNothingOfItsFile) {
    const std::string big(static_cast<std::size_t>(kStreamBlockCount) * kStreamBlockSize, 'A');
    {
        StreamFile f(big);
        for (LONG at = 0; at < static_cast<LONG>(big.size()); at += kStreamBlockSize) {
            StreamSeek(f.get(), at);
            ASSERT_EQ(StreamGetByte(f.get()), 'A');
        }
    }
    StreamFile f("short\nfile");
    DictionaryStream* s = f.get();
    char line[kTextSize];
    StreamSeek(s, 6);
    EXPECT_EQ(StreamGetLine(s, line, kLineSize), 4);
    EXPECT_EQ(std::string(line), "file");
    EXPECT_EQ(StreamGetByte(s), -1) << "the end of the short file, not the old bytes after it";
    for (LONG at : {LONG{11}, LONG{kStreamBlockSize + 3}, LONG{40000}}) {
        StreamSeek(s, at);
        EXPECT_EQ(StreamGetByte(s), -1) << at;
    }
}

}  // namespace

// The one decoder every reader shares names each way a header or tree can be wrong.
namespace {

struct BitString {
    std::string bits;  // '0' and '1'
    std::size_t at = 0;
};

int NextBitOf(void* context) {
    auto* s = static_cast<BitString*>(context);
    return s->at < s->bits.size() ? s->bits[s->at++] - '0' : -1;
}

std::string Join(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += part;
    }
    return text;
}

// A complete tree of depth levels: 2^levels leaves, each "0" and eight symbol bits.
std::string FullTreeBits(int levels) {
    if (levels == 0) {
        return Join({"0", std::string(8, '1')});
    }
    return Join({"1", FullTreeBits(levels - 1), FullTreeBits(levels - 1)});
}

TEST(FormatDecoder, HeaderFaultsAreNamed) {
    const std::string good = lxtest::ThreeEntryExample();
    struct Case {
        const char* name;
        std::string bytes;
        FormatFault expected;
    };
    std::string badSignature = good;
    badSignature[3] ^= 0x20;
    std::string noEntries = good;
    noEntries.replace(60, 4, std::string("\0\0\0\0", 4));
    std::string negative = good;
    negative.replace(60, 4, "\xFF\xFF\xFF\xFF");
    const Case kCases[] = {
        {"sound", good, FormatFault::None},
        {"empty", "", FormatFault::TooShort},
        {"63 bytes", good.substr(0, 63), FormatFault::TooShort},
        {"signature", badSignature, FormatFault::Signature},
        {"count 0", noEntries, FormatFault::NoEntries},
        {"count -1", negative, FormatFault::NoEntries},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HeaderFields fields;
        EXPECT_EQ(DecodeHeader(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                               c.bytes.size(), fields),
                  c.expected);
    }
}

// The encoder writes what the decoder reads, at the places the file's layout gives: the
// fields' bytes, least significant first, after the 56 signature bytes.
TEST(FormatDecoder, TheHeadersEncoderWritesWhatItsDecoderReads) {
    struct Case {
        const char* what;
        HeaderFields fields;
        std::string fieldBytes;  // bytes 56 to 63
    };
    const Case kCases[] = {
        {"plain, simple", {0, 0, 3}, std::string("\0\0\0\0\x03\0\0\0", 8)},
        {"coded, digraph", {1, 1, 0x01020304}, std::string("\x01\0\x01\0\x04\x03\x02\x01", 8)},
        {"fields at their widest",
         {0xFFFF, 0x8001, INT32_MAX},
         std::string("\xFF\xFF\x01\x80\xFF\xFF\xFF\x7F", 8)},
        {"a negative count", {1, 0, -1}, std::string("\x01\0\0\0\xFF\xFF\xFF\xFF", 8)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        unsigned char bytes[kHeaderSize];
        EncodeHeader(c.fields, bytes);
        const std::string encoded(reinterpret_cast<const char*>(bytes), kHeaderSize);
        EXPECT_EQ(encoded.substr(0, kSignatureSize),
                  std::string(kDictionarySignature, kSignatureSize));
        EXPECT_EQ(encoded.substr(kSignatureSize), c.fieldBytes);
        HeaderFields decoded;
        const FormatFault fault = DecodeHeader(bytes, kHeaderSize, decoded);
        EXPECT_EQ(fault, c.fields.count > 0 ? FormatFault::None : FormatFault::NoEntries);
        EXPECT_EQ(decoded.coded, c.fields.coded);
        EXPECT_EQ(decoded.collation, c.fields.collation);
        EXPECT_EQ(decoded.count, c.fields.count);
    }
}

TEST(FormatDecoder, TreeFaultsAreNamed) {
    struct Case {
        const char* name;
        std::string bits;
        FormatFault expected;
        int nodes;
    };
    const Case kCases[] = {
        {"one leaf", "001000001", FormatFault::None, 1},
        {"full tree of 256 leaves", FullTreeBits(8), FormatFault::None, 511},
        {"cut in a symbol", "0010", FormatFault::TreeCut, 0},
        {"cut before the second child", Join({"1", "001000001"}), FormatFault::TreeCut, 0},
        {"a node past 511", Join({"1", FullTreeBits(8), FullTreeBits(0)}),
         FormatFault::TreeTooLarge, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BitString source{c.bits};
        std::vector<FlatTreeNode> nodes;
        int depth = 0;
        EXPECT_EQ(DecodeCodeTree(NextBitOf, &source, nodes, depth), c.expected);
        EXPECT_EQ(static_cast<int>(nodes.size()), c.nodes);
    }
}

}  // namespace
