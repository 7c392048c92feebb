// Words one a line from standard input, for the commands that take `-` in place of a word:
// one process answers them all.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lxdict {

// Reads lines from a file descriptor in large blocks. Before it waits for more input it flushes
// standard output, so that a script that writes a word and waits for its answer gets it, while a
// long list is answered in large writes.
class LineReader {
  public:
    // beforeWait, when given, runs before each wait for input, ahead of the flush.
    explicit LineReader(int fd = 0, std::function<void()> beforeWait = nullptr)
        : fd_(fd), beforeWait_(std::move(beforeWait)) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line end ("\n" or "\r\n"); false at the end of the input. A
    // last line without a line end still counts.
    bool Next(std::string& line);
    // A read error (not the end of the input) stopped the reading.
    bool Failed() const { return failed_; }

  private:
    bool Fill();

    int fd_;
    std::function<void()> beforeWait_;
    char buffer_[1 << 16];
    std::size_t start_ = 0;  // the first byte not yet taken
    std::size_t end_ = 0;    // the end of what was read
    bool eof_ = false;
    bool failed_ = false;
};

// Calls take(word, fromInput) for each word in order, "-" standing for the lines of standard
// input, until take returns false; false when standard input could not be read. beforeWait,
// when given, runs whenever standard input is about to be waited for.
bool ForEachWord(const std::vector<std::string>& words,
                 const std::function<bool(const std::string&, bool)>& take,
                 const std::function<void()>& beforeWait = nullptr);

// Why the program cannot hold a word (UTF-8 as given) whose conversion stops at byte `at`: bytes
// that are not UTF-8, or the first letter outside Windows-1252.
std::string WhyNotHoldable(const std::string& utf8, std::size_t at);
// Names on standard error a word that cannot be looked up: `lxdict COMMAND: "WORD" not found:
// REASON`.
void ReportUnholdable(const char* command, const std::string& utf8, std::size_t at);

}  // namespace lxdict
