// libFuzzer target over the dictionary reader: the input is a dictionary file, opened in
// slot 0; words are looked up, every row of the window listed and the window moved.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/resource.h"
#include "tests/support/engine_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One layer for the whole run, never torn down: the layer's own tables end with the process.
    static lxtest::EngineHarness* harness = new lxtest::EngineHarness();
    // Past 56 bytes the signature is put in place: a wrong one is refused at once, and the
    // fuzzer's time is better spent on the tree, the index and the entries.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() >= static_cast<std::size_t>(kSignatureSize)) {
        bytes.replace(0, kSignatureSize, kDictionarySignature, kSignatureSize);
    }
    harness->UseBytes(0, bytes);
    for (const char* word : {"etxe", "", "zzzz"}) {
        harness->Search(0, word);
        if (aSlots[0].header.count == 0) {
            break;  // refused: the box was shown, nothing else to read
        }
        for (int row = 0; row < static_cast<int>(harness->Rows().size()); ++row) {
            ShowTranslations(row);
        }
        PageForward(TRUE);
        PageBack(FALSE);
    }
    // Nothing of this input outlives it (the leak check runs whenever something does).
    ResetDictionarySlot(0);
    SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(hMainDlg, IDC_TRANSLATIONS, LB_RESETCONTENT, 0, 0);
    SetDlgItemText(hMainDlg, IDC_RESULTTEXT, "");
    harness->driver().ForgetRecords();
    return 0;
}
