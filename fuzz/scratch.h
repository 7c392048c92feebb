// A private folder for fuzz targets whose readers take file names: in memory (/dev/shm) when
// the system has it, so that no input touches a disk; removed at exit.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace lxfuzz {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        pattern += "/lexaro-fuzz-XXXXXX";
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "/tmp";
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Writes bytes as the file `name` in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        return file;
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace lxfuzz
