// libFuzzer target over the help file reader: the input is the file's text; every topic is then
// looked for by each of its keys.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/scratch.h"
#include "platform/desktop/helpengine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lx::help::HelpFile file;
    const lx::help::ParseResult result = lx::help::ParseHelpFile(lxfuzz::Text(data, size), file);
    if (result.status != lx::help::ParseStatus::Ok) {
        return 0;
    }
    for (const lx::help::Topic& topic : file.topics) {
        for (const std::string& key : topic.keys) {
            if (lx::help::FindTopicByKey(file, key) < 0) {
                __builtin_trap();  // a topic's own key must lead to a topic
            }
        }
    }
    return 0;
}
