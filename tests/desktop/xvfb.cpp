// Xvfb and X tools for the tests.
#include "tests/desktop/xvfb.h"

#include "platform/desktop/selection_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

// Starts and ends a private X server and its window manager as child processes, and runs
// short-lived tools against them. The constructor turns LEXARO_TEST_DISPLAYS into candidate
// numbers, tries a server on each until one reports its display, then exports DISPLAY in the
// process environment, and only after that starts the window manager, since its connection depends
// on that variable. Window manager start-up in turn uses RunTool to query the root window. Process
// ids of -1 mean nothing is running, which lets the stop functions be called repeatedly.
extern char** environ;

namespace lx::desktoptest {
namespace {

// Returns the child's pid, or -1 when it could not be started. The argument pointers borrow the
// strings in argv, which must hold at least the program name.
pid_t Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions,
            char* const* envp) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp) != 0) {
        return -1;
    }
    return pid;
}

// Asks the process to end, and ends it when it has not within a few seconds.
void StopProcess(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 400; ++i) {
        if (waitpid(pid, &status, WNOHANG) != 0) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

}  // namespace

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        // With "/usr/bin:/bin" the first colon is at 8, giving "/usr/bin" and a new start of 9;
        // the next search finds none, so the rest, "/bin", is the last directory tried.
        std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (access((dir + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

std::vector<int> AllowedDisplayNumbers(const char* setting, bool* malformed) {
    if (malformed) {
        *malformed = false;
    }
    std::vector<int> numbers;
    if (!setting || !*setting) {
        constexpr int kFirst = 100, kCount = 900;
        const int start = static_cast<int>(getpid() % kCount);
        for (int i = 0; i < kCount; ++i) {
            numbers.push_back(kFirst + (start + i) % kCount);
        }
        return numbers;
    }
    int first = -1, last = -1;
    char extra = 0;
    int fields = std::sscanf(setting, "%d-%d%c", &first, &last, &extra);
    if (fields == 1 && std::strchr(setting, '-') == nullptr) {
        last = first;
    }
    bool valid = (fields == 1 || fields == 2) && first >= 0 && last >= first && last - first < 1000;
    if (!valid) {
        if (malformed) {
            *malformed = true;
        }
        return numbers;
    }
    for (int n = first; n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

Xvfb::Xvfb(const std::string& windowManager, int dpi, std::vector<std::string> serverArgs) {
    if (!OnPath("Xvfb")) {
        return;
    }
    bool malformed = false;
    std::vector<int> numbers =
        AllowedDisplayNumbers(std::getenv("LEXARO_TEST_DISPLAYS"), &malformed);
    if (malformed) {
        std::cerr << "LEXARO_TEST_DISPLAYS is neither a number nor a range such as 90-99\n";
        return;
    }
    bool started = false;
    for (int number : numbers) {
        if ((started = StartServer(number, dpi, serverArgs))) {
            break;
        }
    }
    if (!started) {
        return;
    }
    setenv("DISPLAY", display_.c_str(), 1);
    if (!windowManager.empty() && OnPath(windowManager)) {
        StartWindowManager(windowManager);
    }
}

// One server on the display number given; it writes the number on the pipe once it accepts
// connections.
bool Xvfb::StartServer(int number, int dpi, const std::vector<std::string>& serverArgs) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv{"Xvfb", ":" + std::to_string(number)};
    // -noreset: a server resets whenever its last client leaves (a tool run between two
    // waits), and a client connecting meanwhile, such as a window manager starting, is refused.
    argv.insert(argv.end(), {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                             "-dpi", std::to_string(dpi), "-nolisten", "tcp", "-noreset"});
    argv.insert(argv.end(), serverArgs.begin(), serverArgs.end());
    pid_ = Spawn(argv, &actions, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string got;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        got += c;
    }
    close(fds[0]);
    if (got.empty()) {
        // Taken by another server (its lock file), or Xvfb could not start at all.
        StopProcess(pid_);
        pid_ = -1;
        return false;
    }
    display_ = ":" + got;
    return true;
}

// A window manager announces itself (_NET_SUPPORTED, which xdotool needs for activation)
// before it has finished starting, and may drop a window mapped in between: a probe window
// must show first. One that never gets that far is started again; the tests must not fail for
// its sake.
bool Xvfb::StartWindowManager(const std::string& name) {
    StopWindowManager();  // one at a time
    std::vector<std::string> argv = ManagerCommand(name);
    if (argv.empty()) {
        return false;
    }
    // No session manager, no accessibility bus, settings in memory: each manager on its own.
    std::vector<std::string> envStrings =
        EnvironmentWith({"SESSION_MANAGER=", "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory",
                         busAddress_.empty() ? std::string("DBUS_SESSION_BUS_ADDRESS=")
                                             : "DBUS_SESSION_BUS_ADDRESS=" + busAddress_});
    std::vector<char*> envp = Pointers(envStrings);
    for (int attempt = 0; attempt < 3; ++attempt) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        wm_ = Spawn(argv, &actions, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        bool announced = Eventually(
            [] {
                RunResult r = RunTool({"xprop", "-root", "_NET_SUPPORTED"});
                return r.out.find("_NET_ACTIVE_WINDOW") != std::string::npos;
            },
            400);
        for (int probe = 0; announced && probe < 5; ++probe) {
            if (lx::desktop::WindowManagerShowsAWindow(2000)) {
                return true;
            }
        }
        std::cerr << name << (announced ? " shows no window" : " did not announce itself")
                  << "; starting it again\n";
        StopWindowManager();
    }
    return false;
}

// The command line of each manager the tests run under: no session manager, no compositor
// where it can go, i3 with a configuration of its own (it asks for one otherwise) and fluxbox
// with one that sets no wallpaper.
std::vector<std::string> Xvfb::ManagerCommand(const std::string& name) {
    if (!files_) {
        files_ = std::make_unique<lxtest::TempDir>("lexaro-wm");
    }
    if (name == "openbox") {
        return {name, "--sm-disable"};
    }
    if (name == "i3") {
        return {name, "-c",
                files_->Write("i3.config", "font pango:monospace 8\nfocus_follows_mouse no\n")};
    }
    if (name == "fluxbox") {
        // Debian's settings (its toolbar, as the tests find their entries there), but without
        // a wallpaper: setting one fails under Xvfb and pops up a message window that takes the
        // focus from the program at a random moment.
        std::ifstream debian("/etc/X11/fluxbox/init");
        std::ostringstream init;
        init << debian.rdbuf()
             << "\nsession.styleOverlay: " << files_->Write("fluxbox.overlay", "background: none\n")
             << "\n";
        return {name, "-rc", files_->Write("fluxbox.init", init.str())};
    }
    if (name == "metacity") {
        return {name, "--replace", "--sm-disable", "--no-composite"};
    }
    if (name == "mutter") {
        return {name, "--replace", "--sm-disable", "--x11"};
    }
    if (name == "xfwm4") {
        // It keeps its settings behind a session bus and does not start without one.
        if (bus_ <= 0 && !StartSessionBus()) {
            return {};
        }
        return {name, "--replace", "--compositor=off", "--sm-client-disable"};
    }
    return {name};
}

// A private session bus, for this server's manager alone.
bool Xvfb::StartSessionBus() {
    const std::string socket = files_->path() + "/bus";
    const std::string address = "unix:path=" + socket;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    bus_ = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address},
                 &actions, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (bus_ <= 0 || !Eventually([&] { return access(socket.c_str(), F_OK) == 0; }, 400)) {
        std::cerr << "the session bus for the window manager did not start\n";
        StopProcess(bus_);
        bus_ = -1;
        return false;
    }
    busAddress_ = address;
    return true;
}

void Xvfb::StopWindowManager() {
    StopProcess(wm_);
    wm_ = -1;
}

void Xvfb::Stop() {
    StopProcess(wm_);
    StopProcess(bus_);
    StopProcess(pid_);
    wm_ = bus_ = pid_ = -1;
}

Xvfb::~Xvfb() {
    Stop();
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& change : changes) {
            // The name keeps its '=', so a change to "PATH=" does not match an entry such as
            // "PATHEXT=x".
            std::string name = change.substr(0, change.find('=') + 1);
            replaced = replaced || entry.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    for (const std::string& change : changes) {
        // "NAME=" has already dropped the inherited entry above, so adding nothing here completes
        // the removal.
        if (change.back() != '=') {
            env.push_back(change);
        }
    }
    return env;
}

// The pointers go stale if the vector or its strings change afterwards.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

namespace {

constexpr auto kToolTime = std::chrono::seconds(30);

// Never negative, because poll() takes a negative timeout as waiting without limit. Less than a
// millisecond counts as 0.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The tool's output and messages until it closes both, or its time is up.
void ReadUntilClosed(int outFd, int errFd, RunResult& result,
                     std::chrono::steady_clock::time_point deadline) {
    // Both pipes are watched together, so a tool that fills one while the other is silent cannot
    // block. poll() skips negative descriptors, hence -1 marks a closed stream.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    char buffer[4096];
    while ((fds[0].fd >= 0 || fds[1].fd >= 0) && MillisecondsLeft(deadline) > 0) {
        if (poll(fds, 2, MillisecondsLeft(deadline)) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, including a hang-up without data, where read() returns 0
            // and closes that stream.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
            }
        }
    }
}

// Waits for the tool to end; past the deadline it is killed. False when it was.
bool WaitOrKill(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (MillisecondsLeft(deadline) == 0) {
            // SIGKILL cannot be caught or ignored, so the blocking wait that follows can reap the
            // tool.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        usleep(2000);
    }
    return true;
}

}  // namespace

// exitCode stays -1 when a pipe or the spawn fails, the tool dies from a signal, or it is killed
// at the deadline; output read by then is kept.
RunResult RunTool(const std::vector<std::string>& argv, const std::string& input,
                  const std::vector<std::string>& env, bool captureOutput) {
    RunResult result;
    std::vector<std::string> envStrings = EnvironmentWith(env);
    std::vector<char*> envp = Pointers(envStrings);

    int in[2], out[2], err[2];
    // Close-on-exec leaves the tool only the copies made by dup2. If it also inherited in[1], its
    // own standard input would never end.
    if (pipe2(in, O_CLOEXEC) != 0) {
        return result;
    }
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    } else {
        // Standard error is left as inherited here. As the tool holds neither pipe, reading ends
        // at once even if a background child lives on.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = Spawn(argv, &actions, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copies must go, or the output pipes would never report their end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    struct sigaction ignore {
    }, previous{};
    // Writing to a tool that has closed its input would otherwise kill the test process with
    // SIGPIPE; ignored, the write fails instead. The previous handling is restored right after.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        // The tool did not want its input; its exit code tells.
    }
    sigaction(SIGPIPE, &previous, nullptr);
    // Ends the tool's standard input, which tools reading to the end wait for.
    close(in[1]);
    // A tool that hangs (xdotool --sync on a window the window manager never changes) is ended
    // when its time is up, so that a test fails instead of waiting for ever.
    const auto deadline = std::chrono::steady_clock::now() + kToolTime;
    // One deadline covers both reading and waiting: if output takes 29 of the 30 seconds, one is
    // left for the tool to exit.
    ReadUntilClosed(out[0], err[0], result, deadline);
    close(out[0]);
    close(err[0]);
    int status = 0;
    if (pid > 0 && WaitOrKill(pid, deadline, status) && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace lx::desktoptest
