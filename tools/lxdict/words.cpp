#include "tools/lxdict/words.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/exchange/cp1252.h"
#include "tools/lxdict/cli.h"

namespace lxdict {

bool LineReader::Fill() {
    if (eof_) {
        return false;
    }
    if (beforeWait_) {
        beforeWait_();
    }
    std::fflush(stdout);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_ + end_, sizeof buffer_ - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        failed_ = n < 0;
        eof_ = true;
        return false;
    }
}

bool LineReader::Next(std::string& line) {
    line.clear();
    for (;;) {
        const char* begin = buffer_ + start_;
        const auto* nl = static_cast<const char*>(std::memchr(begin, '\n', end_ - start_));
        if (nl != nullptr) {
            line.append(begin, nl);
            start_ += static_cast<std::size_t>(nl - begin) + 1;
            break;
        }
        // No line end in the buffer: keep what there is and read on.
        line.append(begin, end_ - start_);
        start_ = end_ = 0;
        if (!Fill()) {
            if (line.empty()) {
                return false;
            }
            break;
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

bool ForEachWord(const std::vector<std::string>& words,
                 const std::function<bool(const std::string&, bool)>& take,
                 const std::function<void()>& beforeWait) {
    for (const std::string& word : words) {
        if (word != "-") {
            if (!take(word, false)) {
                return true;
            }
            continue;
        }
        LineReader input(0, beforeWait);
        std::string line;
        while (input.Next(line)) {
            if (!take(line, true)) {
                return true;
            }
        }
        if (input.Failed()) {
            return false;
        }
    }
    return true;
}

std::string WhyNotHoldable(const std::string& utf8, std::size_t at) {
    if (at >= utf8.size() || lx::FirstMalformedUtf8(std::string_view(utf8).substr(at)) == 0) {
        return "it is not UTF-8 text";
    }
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return "its letter " + utf8.substr(at, n) +
           " is outside Windows-1252, the letters dictionaries hold";
}

void ReportUnholdable(const char* command, const std::string& utf8, std::size_t at) {
    std::fprintf(stderr, "lxdict %s: \"%s\" not found: %s\n", command,
                 ForErrorTerminal(utf8).c_str(),
                 ForErrorTerminal(WhyNotHoldable(utf8, at)).c_str());
}

}  // namespace lxdict
