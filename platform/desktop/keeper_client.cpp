// Starting the clipboard keeper, the program itself in its keeper mode: fork and exec with an
// argument vector, never a shell. When that fails, the program keeps the text itself.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/desktop/clipboard_x11.h"
#include "platform/file/replace_file.h"
#include "platform/resource/instance.h"

namespace lx::desktop {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    bool Open() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        read = fds[0];
        write = fds[1];
        return true;
    }
    void Close() {
        if (read >= 0) {
            close(read);
        }
        if (write >= 0) {
            close(write);
        }
        read = write = -1;
    }
};

// In the forked child: only async-signal-safe calls until exec.
// name is the keeper's argv[0], what ps shows: the program's own path, not the /proc alias
// it is started through.
[[noreturn]] void RunDetachedChild(const char* path, const char* name, int textIn, int readyOut) {
    if (setsid() < 0) {
        _exit(126);
    }
    // A second fork: the keeper is nobody's child, so it never waits as a zombie for us.
    pid_t keeper = fork();
    if (keeper < 0) {
        _exit(126);
    }
    if (keeper > 0) {
        _exit(0);
    }
    if (dup2(textIn, STDIN_FILENO) < 0 || dup2(readyOut, STDOUT_FILENO) < 0) {
        _exit(126);
    }
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
    }
    close_range(3, UINT_MAX, 0);
    char* const argv[] = {const_cast<char*>(name), const_cast<char*>(kKeeperArgument), nullptr};
    execv(path, argv);
    _exit(127);
}

bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) {
            return true;
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

// The keeper answers "1" once it owns the clipboard, then closes the pipe: by then it has let
// go of everything it inherited. A keeper that answers but never closes still owns the text.
bool WaitForReady(int fd, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char byte = 0;
    if (!WaitReadable(fd, deadline) || read(fd, &byte, 1) != 1 || byte != '1') {
        return false;
    }
    while (WaitReadable(fd, deadline) && read(fd, &byte, 1) > 0) {
    }
    return true;
}

}  // namespace

bool HandTextToKeeper(const std::string& keeperPath, const std::string& utf8, int timeoutMs) {
    Pipe text, ready;
    if (!text.Open() || !ready.Open()) {
        text.Close();
        ready.Close();
        return false;
    }
    const std::string name = ModulePath();
    pid_t child = fork();
    if (child == 0) {
        RunDetachedChild(keeperPath.c_str(), name.empty() ? keeperPath.c_str() : name.c_str(),
                         text.read, ready.write);
    }
    close(text.read);
    close(ready.write);
    text.read = ready.write = -1;
    bool ok = false;
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A keeper that died before reading would otherwise end us with SIGPIPE.
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous);
        ok = WriteAllTo(text.write, utf8.data(), utf8.size());
        sigaction(SIGPIPE, &previous, nullptr);
        close(text.write);
        text.write = -1;
        ok = ok && WaitForReady(ready.read, timeoutMs);
    }
    text.Close();
    ready.Close();
    return ok;
}

std::string DefaultKeeperPath() {
    static const char kSelf[] = "/proc/self/exe";
    if (access(kSelf, X_OK) == 0) {
        return kSelf;
    }
    return ModulePath();
}

bool PutTextOnClipboard(const std::string& keeperPath, const std::string& utf8, int timeoutMs) {
    if (HandTextToKeeper(keeperPath, utf8, timeoutMs)) {
        return true;
    }
    if (OwnClipboardText(utf8)) {
        std::fprintf(stderr,
                     "LEXARO: the clipboard keeper did not start; the text stays on the "
                     "clipboard only until another program takes it or %d seconds pass\n",
                     kOwnClipboardMs / 1000);
        return true;
    }
    std::fputs("LEXARO: the text could not be put on the clipboard\n", stderr);
    return false;
}

}  // namespace lx::desktop
