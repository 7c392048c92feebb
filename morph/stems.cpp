// The hunspell helper's client: the start (fork, limits, exec with an argument vector), the
// exchange of one word for its stems, and the checks on every answer.
#include "morph/stems.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "morph/companion.h"
#include "morph/contained.h"
#include "platform/exchange/cp1252.h"

namespace lx::morph {

inline constexpr char kHelperName[] = "lexaro_hunspell";

struct StemHelper {
    pid_t pid = -1;
    int fd = -1;             // our end of the socket to the helper's standard input and output
    bool bAnswered = false;  // it has answered once (its files are loaded)
};

void StemHelperDeleter::operator()(StemHelper* p) const {
    if (p->pid > 0) {
        ::kill(p->pid, SIGKILL);
        while (::waitpid(p->pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (p->fd >= 0) {
        ::close(p->fd);
    }
    delete p;
}

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string HelperPath(const LazyStemmer& stemmer) {
    if (!stemmer.helperPath.empty()) {
        return stemmer.helperPath;
    }
    for (const std::string& candidate : CompanionCandidates(kHelperName)) {
        if (candidate[0] == '/' && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void ExecHelper(int fd, int nullFd, char* const* argv) {
    ::dup2(fd, STDIN_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(nullFd, STDERR_FILENO);
    ::close_range(3, ~0U, 0);
    LimitThisProcess(kHelperMemoryBytes, kHelperCpuSeconds);
    ::execv(argv[0], argv);
    ::_exit(127);
}

// The helper for the dictionary, running; null when it cannot be started.
std::unique_ptr<StemHelper, StemHelperDeleter> StartHelper(const LazyStemmer& stemmer) {
    std::string dic = stemmer.dicPath;
    const std::size_t dot = dic.rfind('.');
    if (dot == std::string::npos || dic.substr(dot) != ".dic" || !IsRegularFile(dic)) {
        return nullptr;
    }
    std::string aff = dic.substr(0, dot) + ".aff";
    std::string helper = HelperPath(stemmer);
    if (!IsRegularFile(aff) || helper.empty()) {
        return nullptr;
    }
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        return nullptr;
    }
    const int nullFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    char* const argv[] = {helper.data(), aff.data(), dic.data(), nullptr};
    const pid_t pid = nullFd >= 0 ? ::fork() : -1;
    if (pid == 0) {
        ExecHelper(sv[1], nullFd, argv);
    }
    ::close(sv[1]);
    if (nullFd >= 0) {
        ::close(nullFd);
    }
    std::unique_ptr<StemHelper, StemHelperDeleter> running(new StemHelper{pid, sv[0]});
    if (pid < 0) {
        running->pid = -1;
        return nullptr;
    }
    return running;
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One answer: the bytes up to and with the empty line that ends it, read before the deadline
// and within kMaxAnswerBytes; false otherwise.
bool ReadAnswer(int fd, int timeoutMs, std::string& answer) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    answer.clear();
    while (!(answer == "\n" || (answer.size() >= 2 && answer.ends_with("\n\n")))) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || answer.size() + static_cast<std::size_t>(n) > kMaxAnswerBytes) {
            return false;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::vector<std::string> CheckedStems(std::string_view answer, std::string_view cp1252Word) {
    std::vector<std::string> stems;
    std::size_t start = 0;
    for (std::size_t end; (end = answer.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        const std::string_view line = answer.substr(start, end - start);
        if (line.empty()) {
            break;  // the end of the answer
        }
        std::string stem;
        if (line.size() > kMaxStemBytes || !Utf8ToCp1252Strict(line, stem) || stem == cp1252Word ||
            stems.size() == kMaxStems) {
            continue;
        }
        bool bPlain = true;
        for (char c : stem) {
            bPlain = bPlain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        }
        bool bNew = bPlain;
        for (const std::string& s : stems) {
            bNew = bNew && s != stem;
        }
        if (bNew) {
            stems.push_back(std::move(stem));
        }
    }
    return stems;
}

std::vector<std::string> Stems(LazyStemmer& stemmer, std::string_view cp1252Word) {
    if (stemmer.dicPath.empty() || cp1252Word.empty() || cp1252Word.size() > kMaxWordBytes ||
        cp1252Word.find_first_of(" \t\r\n") != std::string_view::npos) {
        return {};
    }
    if (!stemmer.bTried) {
        stemmer.bTried = true;
        stemmer.helper = StartHelper(stemmer);
    }
    if (!stemmer.helper) {
        return {};
    }
    StemHelper& helper = *stemmer.helper;
    std::string answer;
    if (!SendAll(helper.fd, Cp1252ToUtf8(cp1252Word) + '\n') ||
        !ReadAnswer(helper.fd, helper.bAnswered ? kAnswerMs : stemmer.firstAnswerMs, answer)) {
        stemmer.helper.reset();  // dead, stuck or talking nonsense: no stems from now on
        return {};
    }
    helper.bAnswered = true;
    return CheckedStems(answer, cp1252Word);
}

}  // namespace lx::morph
