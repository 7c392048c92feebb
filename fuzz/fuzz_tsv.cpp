// libFuzzer target over `lxdict build`'s tab-separated reader: the input is the file, read as
// the build reads it, with the warnings of an export's slips. A refusal and every warning name
// the file and line, in text safe on a terminal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/lxdict/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lxtest::TempDir& folder = lxfuzz::Scratch();
    const std::string path = folder.Write("words.tsv", lxfuzz::Text(data, size));
    std::vector<lxdict::SourceEntry> entries;
    lxdict::TsvWarnings warnings;
    const lxdict::ReadResult result = lxdict::ReadTsv(path, entries, &warnings);
    if (!result.ok &&
        (result.error.rfind(path + ":", 0) != 0 || !lxfuzz::PrintableMessage(result.error))) {
        __builtin_trap();  // a refusal always says where and why
    }
    for (const std::string& message : warnings.messages) {
        if (message.rfind(path + ":", 0) != 0 || !lxfuzz::PrintableMessage(message)) {
            __builtin_trap();
        }
    }
    return 0;
}
