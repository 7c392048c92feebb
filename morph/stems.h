// hunspell's stems of a word, the look-up's last fall-back after the analyser: `automatikoki`
// -> `automatiko`. hunspell trusts its .aff and .dic files, so it never runs in the program's
// process: the helper lexaro_hunspell (installed beside the program) is started at the first
// word asked for, with limits on its memory and processor time, and spoken to over a socket
// with a time limit on every answer. Each answer is checked: at most kMaxStems stems of at most
// kMaxStemBytes, in UTF-8 that Windows-1252 holds. A helper that cannot start, dies, answers
// late or wrongly is stopped and means "no stems" from then on.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lx::morph {

inline constexpr std::size_t kMaxStems = 16;          // stems kept of one word
inline constexpr std::size_t kMaxStemBytes = 255;     // a longer stem is no headword
inline constexpr std::size_t kMaxWordBytes = 100;     // a longer word is not asked for
inline constexpr std::size_t kMaxAnswerBytes = 8192;  // a longer answer stops the helper
inline constexpr int kFirstAnswerMs = 10000;          // the first answer waits for the files' load
inline constexpr int kAnswerMs = 2000;                // each later answer
inline constexpr long kHelperMemoryBytes = 512L << 20;  // the helper's address space
inline constexpr long kHelperCpuSeconds = 60;           // the helper's processor time, in all

struct StemHelper;  // a running helper
struct StemHelperDeleter {
    void operator()(StemHelper* p) const;  // kills it and waits for it
};

// A hunspell dictionary named now and started when first asked for.
struct LazyStemmer {
    std::string dicPath;     // UTF-8 path of the .dic; its .aff has the same name. Empty for none.
    std::string helperPath;  // the helper; empty for the one beside the program
    int firstAnswerMs = kFirstAnswerMs;  // the wait for the first answer (tests shorten it)
    bool bTried = false;                 // the start was attempted (successfully or not)
    std::unique_ptr<StemHelper, StemHelperDeleter> helper;
};

// The stems of the single word `cp1252Word` in hunspell's order, in Windows-1252, each once
// and none equal to the word; nothing without a usable helper.
std::vector<std::string> Stems(LazyStemmer& stemmer, std::string_view cp1252Word);

// The stems of one of the helper's answers (its lines, UTF-8, up to the empty line that ends
// it) that pass the checks, in Windows-1252, each once and none equal to `cp1252Word`.
std::vector<std::string> CheckedStems(std::string_view answer, std::string_view cp1252Word);

}  // namespace lx::morph
