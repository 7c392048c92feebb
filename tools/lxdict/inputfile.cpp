// Reading a file named on lxdict's command line.
#include "tools/lxdict/inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace lxdict {
namespace {

// Opens a named input only when it is a regular file within a size bound, and puts any refusal
// into words. Both ways of reading, the whole file at once or line by line, go through
// OpenRegularFile, which checks the size up front; the read loops then count the bytes again,
// since a file can grow and standard input has no size to check. InputLines needs a successful
// Open before Next, and Next calls Fill whenever its buffer holds no complete line.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "is a directory, not a file";
    }
    if (S_ISFIFO(mode) || S_ISSOCK(mode)) {
        return "is a pipe or socket, not a file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "is a device, not a file";
    }
    return "is not a regular file";
}

// Appends to bytes until read returns 0. On failure errno holds the cause for the caller, and
// bytes keeps what had arrived by then.
bool ReadAll(int fd, std::size_t maxBytes, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            errno = EFBIG;  // the file grew while it was read
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Opens path for reading when it is a regular file of at most maxBytes; -1 with what is wrong
// ("not found", "is a directory, not a file", ...).
int OpenRegularFile(const std::string& path, std::size_t maxBytes, std::string& why) {
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // errno is copied first because building the strings below may change it.
        const int error = errno;
        why = error == ENOENT || error == ENOTDIR
                  ? std::string("not found")
                  : "not readable: " + std::string(std::strerror(error));
        return -1;
    }
    struct stat info;
    // The check is made on the open descriptor, not on the path, so the file examined is the one
    // that will be read even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        why = std::string("not readable: ") + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        why = KindOf(info.st_mode);
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        why = "too large (" + std::to_string(info.st_size) + " bytes, at most " +
              std::to_string(maxBytes) + ")";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

bool ReadInputFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                   std::string& reason) {
    bytes.clear();
    std::string why;
    const int fd = OpenRegularFile(path, maxBytes, why);
    if (fd < 0) {
        reason = path + ": " + why;
        return false;
    }
    const bool ok = ReadAll(fd, maxBytes, bytes);
    if (!ok) {
        // The message is built before close, which could overwrite errno.
        reason = path + ": not readable: " + std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

InputLines::~InputLines() {
    // Standard input belongs to the process and stays open; -1 means nothing was opened.
    if (fd_ > STDIN_FILENO) {
        ::close(fd_);
    }
}

bool InputLines::Open(const std::string& path, std::size_t maxBytes, std::string& reason) {
    path_ = path;
    maxBytes_ = maxBytes;
    // Standard input is read as it comes, with the same bound; a named pipe is still refused.
    std::string why;
    fd_ = path == "-" ? STDIN_FILENO : OpenRegularFile(path, maxBytes, why);
    if (fd_ < 0) {
        reason = path + ": " + why;
    }
    return fd_ >= 0;
}

std::string WhyNotAFile(const std::string& path) {
    std::string why;
    // With the largest possible bound, size is never the reason given.
    const int fd = OpenRegularFile(path, std::numeric_limits<std::size_t>::max(), why);
    if (fd >= 0) {
        ::close(fd);
    }
    return why;
}

bool InputLines::Fill() {
    // Drops the lines already handed out, so the buffer holds just the unfinished line plus the
    // new chunk. Positions in the buffer shift, hence at_ returns to 0.
    buffer_.erase(0, at_);
    at_ = 0;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // n < 0 is tested first, as a cast of -1 would give a huge count. read_ covers all bytes
        // read so far, not only those still buffered.
        if (n < 0 || read_ + static_cast<std::size_t>(n) > maxBytes_) {
            error_ = path_ + ": not readable: " + std::strerror(n < 0 ? errno : EFBIG);
            return false;
        }
        end_ = n == 0;
        read_ += static_cast<std::size_t>(n);
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return n > 0;
    }
}

// Once error_ is set, every later call returns false. The text left before a read error is not
// handed out as a line.
bool InputLines::Next(std::string& line) {
    if (fd_ < 0 || !error_.empty()) {
        return false;
    }
    std::size_t scanned = at_;
    for (;;) {
        const std::size_t nl = buffer_.find('\n', scanned);
        if (nl != std::string::npos) {
            line.assign(buffer_, at_, nl - at_);
            at_ = nl + 1;
            return true;
        }
        // Skips what was already searched: Fill moves the unfinished line to the front, so its old
        // length is where the new bytes begin. With at_ 10 and 25 bytes buffered, the next search
        // starts at 15.
        scanned = buffer_.size() - at_;
        if (end_ || !Fill()) {
            break;
        }
    }
    if (!error_.empty() || at_ >= buffer_.size()) {
        return false;
    }
    line.assign(buffer_, at_, std::string::npos);  // a last line without its "\n"
    at_ = buffer_.size();
    return true;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // Without a further tab, tab is npos and the count is far too large, which substr cuts to
        // the rest of the line. An empty line thus gives one empty field, and a closing tab gives
        // an empty last field.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

}  // namespace lxdict
