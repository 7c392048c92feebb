// A scratch folder for a test, a benchmark or a fuzz run: made under the user's temporary
// folder ($TMPDIR, else /tmp) with a name of its own, and removed with everything in it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lxtest {

// The folder temporary folders go in.
std::string TempRoot();

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "lexaro");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes bytes as the file name in the folder; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // Makes a named pipe (FIFO) as the file name in the folder; returns its path.
    std::string MakeFifo(const std::string& name) const;

  private:
    std::string path_;
};

// Runs `action`, which is given the named pipe `fifo` where it expects a file. Should it still
// be waiting on the pipe after a few seconds (in its open or its read, for want of a writer), a
// watchdog opens and closes the pipe's writing end until the action ends, so that a failing test
// fails rather than hangs. True when the action ended without the watchdog's help.
bool EndsWithoutAWriter(const std::string& fifo, const std::function<void()>& action);

}  // namespace lxtest
