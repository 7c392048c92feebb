/*
 * Runs a piece of work in a forked child under resource limits and carries its answer back through
 * a pipe. The parent drains the pipe up to a size cap, then reaps the child and turns its exit
 * status into a result or a reason. The limits are set in the child before the work starts, so the
 * parent's own are untouched.
 */
#include "morph/contained.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace lx::morph {
namespace {

[[noreturn]] void RunChild(const std::function<bool(int fd)>& work, long memoryBytes, int fd) {
    // A memory limit of 0 means none, which is how builds with a sanitizer skip it.
    LimitThisProcess(kContainedLimitsMemory ? memoryBytes : 0, kContainedCpuSeconds);
    const bool ok = work(fd);
    ::close(fd);
    ::_exit(ok ? 0 : 1);
}

// Reads the child's answer to its end; false when it is longer than maxBytes.
bool ReadAll(int fd, std::size_t maxBytes, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
        // Checked before appending, so `out` never grows past maxBytes; an answer of exactly
        // maxBytes still passes.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string WhyItEnded(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        return sig == SIGXCPU ? "it ran over the processor time allowed"
                              : std::string("it crashed (") + strsignal(sig) + ")";
    }
    // a sanitizer reports a crash and exits
    return "it ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

void LimitThisProcess(long memoryBytes, long cpuSeconds) {
    const rlimit memory{static_cast<rlim_t>(memoryBytes), static_cast<rlim_t>(memoryBytes)};
    const rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds)};
    const rlimit noCore{0, 0};
    if (memoryBytes > 0) {
        ::setrlimit(RLIMIT_AS, &memory);
    }
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_CORE, &noCore);
}

long ContainedMemoryFor(long fileBytes) {
    // The largest file size whose product and sum still fit in a long. A 1 MiB file gets 256 + 128
    // = 384 MiB; a negative size counts as 0 and gets the base alone.
    const long most = (LONG_MAX - kContainedBaseBytes) / kContainedBytesPerFileByte;
    return kContainedBaseBytes +
           std::min(std::max(fileBytes, 0L), most) * kContainedBytesPerFileByte;
}

bool RunContained(const std::function<bool(int fd)>& work, long memoryBytes, std::size_t maxBytes,
                  std::string& out, std::string& why) {
    out.clear();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    std::fflush(nullptr);  // what stdio holds is written once, not again by the child
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        RunChild(work, memoryBytes, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // Read before waiting: a child blocked on a full pipe would never exit. The end of the answer
    // shows only once the parent's own write end is closed.
    const bool whole = pid > 0 && ReadAll(pipeFds[0], maxBytes, out);
    ::close(pipeFds[0]);
    if (pid < 0) {
        why = std::string("cannot start a process: ") + std::strerror(errno);
        return false;
    }
    // Without this, the wait below could last as long as the child keeps running.
    if (!whole) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that exits nonzero after writing something leaves `why` unset here and its text in
    // `out`.
    if (!whole) {
        out.clear();
        why = "it gave more than the reader allows";
    } else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && out.empty())) {
        why = WhyItEnded(status);
    }
    return whole && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace lx::morph
