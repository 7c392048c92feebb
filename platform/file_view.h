// A regular file lent whole as bytes in place, through the layer's memory maps (the map that
// the low-level reads use once a file is read often, made at once here): for readers that
// look into a file here and there (an analysis file), with no copy and nothing read at open.
// A file cut short while it is lent does not end the process: its pages past the new end read
// as zeros (see mapped_files.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace lx {

struct FileView {
    const unsigned char* lpBytes = nullptr;  // the file's bytes; null when none are lent
    std::size_t nSize = 0;                   // the file's size when it was mapped
    int hFile = -1;                          // the handle the map belongs to
};

// Lends the regular file at `utf8Path`; false (errno set where the system says why) for a file
// that cannot be opened or mapped, a folder, a pipe or a device, and an empty file.
bool OpenFileView(const std::string& utf8Path, FileView& view);
// Takes the map back and closes the file.
void CloseFileView(FileView& view);

}  // namespace lx
