// Reading a file named on lxdict's command line: only a regular file, never more than a bound,
// with a reason in words for anything else.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lxdict {

// A dictionary file's offsets are 31-bit numbers: nothing past 2 GiB can be reached.
inline constexpr std::size_t kMaxDictionaryBytes = std::size_t{1} << 31;

// Reads the whole of path into bytes. False, with reason ("<path>: not found", "<path>: is a
// directory, not a file", ...), when it is missing, unreadable, not a regular file (a pipe
// or a device would wait or read for ever) or longer than maxBytes.
bool ReadInputFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                   std::string& reason);

// The tab-separated fields of one line of a text input, empty ones included.
std::vector<std::string> SplitTabs(const std::string& line);

// What keeps path from being read as a regular file ("not found", "is a pipe or socket, not a
// file", ...), for files that another reader opens by name (transducers); empty when none.
std::string WhyNotAFile(const std::string& path);

// The lines of an input file, read as they come (a line's "\n" removed), with the same
// refusals as ReadInputFile; the path "-" is standard input, read within the same bound.
class InputLines {
  public:
    InputLines() = default;
    ~InputLines();
    InputLines(const InputLines&) = delete;
    InputLines& operator=(const InputLines&) = delete;

    bool Open(const std::string& path, std::size_t maxBytes, std::string& reason);
    // False at the end of the file or on a read error (then Failed() says why).
    bool Next(std::string& line);
    const std::string& Failed() const { return error_; }

  private:
    bool Fill();
    int fd_ = -1;
    std::string path_;
    std::string buffer_;
    std::size_t at_ = 0;
    std::size_t read_ = 0;
    std::size_t maxBytes_ = 0;
    bool end_ = false;
    std::string error_;
};

}  // namespace lxdict
