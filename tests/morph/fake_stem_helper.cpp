// A helper that misbehaves as its .aff's first line says, in place of lexaro_hunspell, for
// the client's refusals and bounds: hang, flood, die (after one answer), eat (memory), spin
// (processor time), bad (answers to be checked).
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    std::string mode;
    std::ifstream aff(argv[1]);
    std::getline(aff, mode);
    std::string word;
    while (std::getline(std::cin, word)) {
        if (mode == "hang") {
            for (;;) {
                ::pause();
            }
        }
        if (mode == "eat") {
            // Past the helper's memory limit: the allocation fails and ends the helper.
            std::string big(std::size_t{1} << 31, 'x');
            std::cout << big.substr(0, 4) << "\n\n" << std::flush;
        }
        if (mode == "spin") {
            volatile unsigned long n = 0;
            for (;;) {
                n = n + 1;
            }
        }
        if (mode == "flood") {
            for (;;) {
                std::cout << "aaaaaaaaaaaaaaaa" << std::flush;
            }
        }
        if (mode == "bad") {
            std::cout << std::string(300, 'a') << "\n\xff\xfe\ntab\there\n\xe6\x97\xa5\n"
                      << word << "\netxe\n";
            for (int i = 0; i < 20; ++i) {
                std::cout << "s" << i << '\n';
            }
        } else {
            std::cout << "etxe\n";
        }
        std::cout << '\n' << std::flush;
        if (mode == "die") {
            return 0;
        }
    }
    return 0;
}
