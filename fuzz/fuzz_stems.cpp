// libFuzzer target over the checks on the hunspell helper's answers: the input is a word up to
// a NUL (Windows-1252), then an answer as the helper would send it. Whatever the answer, the
// stems kept are few, short, each once, none the word itself, and Windows-1252 text without
// control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "morph/stems.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view word = input.substr(0, nul);
    const std::string_view answer =
        nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
    const std::vector<std::string> stems = lx::morph::CheckedStems(answer, word);
    if (stems.size() > lx::morph::kMaxStems) {
        std::abort();
    }
    for (std::size_t i = 0; i < stems.size(); ++i) {
        if (stems[i].empty() || stems[i].size() > lx::morph::kMaxStemBytes || stems[i] == word) {
            std::abort();
        }
        for (char c : stems[i]) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                std::abort();
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (stems[j] == stems[i]) {
                std::abort();
            }
        }
    }
    return 0;
}
