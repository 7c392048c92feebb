// libFuzzer target over the clipboard text conversion: the input is the UTF-8 another program
// offers; it becomes the program's Windows-1252, is pasted into an edit field, and text that
// converts strictly must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/scratch.h"
#include "platform/exchange/cp1252.h"
#include "platform/headless/testdriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lx::test::Driver* driver = new lx::test::Driver("/nonexistent/LEXARO.EXE", "/tmp");
    static HWND hEdit =
        CreateWindow("EDIT", "", WS_VISIBLE, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
    const std::string utf8 = lxfuzz::Text(data, size);
    std::string strict;
    if (lx::Utf8ToCp1252Strict(utf8, strict) && lx::Cp1252ToUtf8(strict) != utf8) {
        __builtin_trap();  // a strict conversion loses nothing
    }
    driver->SetClipboard(lx::Utf8ToCp1252(utf8));
    SetWindowText(hEdit, "");
    SendMessage(hEdit, EM_LIMITTEXT, 80, 0);
    SetFocus(hEdit);
    driver->Key('V', lx::kModCtrl);
    return 0;
}
