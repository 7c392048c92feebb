// lexaro_hunspell AFF DIC: hunspell's stems of words, for the look-up's stem fall-back.
//
// hunspell trusts its files, so it runs here, in a process of its own that the program starts
// with limits on its memory and time (stems.cpp) and abandons when it misbehaves. One word a
// line on standard input, in UTF-8; for each, its stems a line each, then an empty line. A
// dictionary in another encoding than UTF-8 gives no stems (the program's texts cross as
// UTF-8 and the packaged dictionaries are all UTF-8).
#include <hunspell.hxx>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr std::size_t kMaxWord = 256;  // bytes of a word asked for; the client sends fewer

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: lexaro_hunspell AFF DIC\n", stderr);
        return 2;
    }
    Hunspell speller(argv[1], argv[2]);
    const bool bUtf8 = speller.get_dict_encoding() == "UTF-8";
    std::string word;
    while (std::getline(std::cin, word)) {
        if (bUtf8 && word.size() <= kMaxWord) {
            for (const std::string& stem : speller.stem(word)) {
                if (stem.find('\n') == std::string::npos) {
                    std::cout << stem << '\n';
                }
            }
        }
        std::cout << '\n' << std::flush;
    }
    return 0;
}
