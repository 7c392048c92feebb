// Replacing a file whole, for every writer of the layer and the tools (profiles, dictionaries).
//
// The new content goes to a nameless file in the target's folder, which is flushed to disk,
// given a name and renamed over the target, and the folder is flushed: a crash, a full disk or
// a process killed while writing leaves either the old file or the new one, never a mixture.
// A writer killed in the moment between the naming and the rename leaves that one name, which
// the next writer of the file removes as it begins, whether or not it then writes; when
// something else holds that name (a link, a folder), it is left alone and a spare name beside it
// serves instead, so the write is not lost. A link stays a link (the file it points to is
// replaced), except that a link in a sticky folder anyone may write in is followed only when it
// is the user's, root's or the folder owner's, the rule the kernel keeps for opens. The file
// keeps its mode (a new one gets the umask's). Writers of one folder take turns under a lock on
// the folder.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace lx {

class FileReplacement {
  public:
    FileReplacement() = default;
    ~FileReplacement();  // lets the folder's lock go
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Finds the file path names and takes its folder's lock. False, with errno set, when the
    // path holds something other than a regular file (a folder, a device, a FIFO; EINVAL).
    bool Begin(const std::string& path);
    // Writes the new content through write (given the new file's descriptor; it returns false,
    // errno set, on a failure) and puts the file in place. False, errno set, on any failure,
    // with the old file untouched.
    bool Commit(const std::function<bool(int fd)>& write);

    const std::string& target() const { return target_; }

  private:
    // The one name the new content has before its rename, beside the target.
    std::string TemporaryName() const;

    std::string target_;
    mode_t mode_ = 0;
    int folderFd_ = -1;
};

// Removes what a writer killed before its rename left beside path, as Begin does, unless another
// writer of the folder is at work; for a program's start, which may never write the file.
void RemoveLeftoverBeside(const std::string& path);

// Every byte to fd, going on after interruptions; false with errno set.
bool WriteAllTo(int fd, const char* data, std::size_t size);

}  // namespace lx
