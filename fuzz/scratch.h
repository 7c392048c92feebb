// What the fuzz targets share: the input as text, and a scratch folder for readers that take a
// file name. The folder is made under $TMPDIR (./dev.sh puts that in memory, /dev/shm, where
// the system has it) and removed when the run ends.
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

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace lxfuzz
