// Opening a file that must be a regular one: a dictionary, an analyser, a help file.
#pragma once

#include <string>

namespace lx {

// A descriptor of the regular file at `path` (UTF-8) opened with `access` (O_RDONLY, O_WRONLY or
// O_RDWR), close-on-exec and blocking; -1 with errno set otherwise (EISDIR for a folder,
// EINVAL for a pipe, socket or device). A folder or a device is no file of ours, and a pipe
// would keep the program waiting for ever: the open itself does not wait (O_NONBLOCK), and the
// check is made on the descriptor opened, so nothing can be put in the file's place between.
int OpenRegularFile(const std::string& path, int access);

}  // namespace lx
