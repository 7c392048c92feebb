// libFuzzer target over the dictionary reader: the input is a dictionary file, opened in
// slot 0; every entry of the window is read and listed, and a word is looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/engine/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lxtest::EngineHarness* harness = new lxtest::EngineHarness();
    harness->UseBytes(0, std::string(reinterpret_cast<const char*>(data), size));
    for (const char* word : {"etxe", "", "zzzz"}) {
        harness->Search(0, word);
        for (int row = 0; row < kWindowRows; ++row) {
            ShowTranslations(row);
        }
        PageForward(TRUE);
        PageBack(FALSE);
    }
    CloseAllDictionaries();
    return 0;
}
