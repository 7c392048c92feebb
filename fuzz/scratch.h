// What the fuzz targets share: the input as text, a check of messages, and a scratch folder for
// readers that take a file name. The folder is made under $TMPDIR (./dev.sh puts that in
// memory, /dev/shm, where the system has it) and removed when the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"

namespace lxfuzz {

inline const lxtest::TempDir& Scratch() {
    static const lxtest::TempDir dir("lexaro-fuzz");
    return dir;
}

// A message that is safe on a terminal: no control character (an ESC would start an escape
// code) but the line breaks between messages. Its compares teach the fuzzer nothing about the
// reader, and they were a twentieth of the TSV target's time: not instrumented.
__attribute__((no_sanitize("coverage"))) inline bool PrintableMessage(const std::string& message) {
    for (const char ch : message) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\n') || c == 0x7F) {
            return false;
        }
    }
    return true;
}

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace lxfuzz
