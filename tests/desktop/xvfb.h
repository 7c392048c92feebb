// A private X server for a test process: Xvfb on a free display, optionally with a window
// manager, and small helpers to run X tools by argument vector.
//
// LEXARO_TEST_DISPLAYS keeps the servers to display numbers of the machine's choosing: one
// number ("95") or a range ("90-99"), each tried in turn until one is free. Unset, Xvfb picks
// a free number itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace lx::desktoptest {

// Waits for a condition that another process brings about: bounded, generous for a loaded
// machine, and over as soon as the condition holds.
template <typename F>
bool Eventually(F condition, int tries = 800) {
    for (int i = 0; i < tries; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return condition();
}

// The display numbers LEXARO_TEST_DISPLAYS allows, in the order to try them; empty when it is
// unset (any free number). A malformed value allows nothing, so that a typo cannot let the
// tests take a display number they were meant to leave alone.
std::vector<int> AllowedDisplayNumbers(const char* setting, bool* malformed = nullptr);

class Xvfb {
  public:
    // Starts the server and sets DISPLAY, then the window manager named (openbox, icewm,
    // fluxbox), if any; Running() is false when Xvfb is not installed or no display is free.
    // serverArgs are added to Xvfb's own ("-auth", file...).
    explicit Xvfb(const std::string& windowManager = "", int dpi = 96,
                  std::vector<std::string> serverArgs = {});
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    bool Running() const { return pid_ > 0; }
    // Ends the server early, as when a session ends under a program.
    void Stop();
    const std::string& Display() const { return display_; }
    // Starts the named window manager and waits until it manages windows; false when it
    // never gets that far.
    bool StartWindowManager(const std::string& name);
    // Ends the window manager with no replacement, as when it crashes or is quit.
    void StopWindowManager();

  private:
    bool StartServer(int number, int dpi, const std::vector<std::string>& serverArgs);
    pid_t pid_ = -1;
    pid_t wm_ = -1;
    std::string display_;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;  // standard error, when the output is captured
};

// Runs argv[0] from PATH with `input` on standard input; env entries are added to (or, with
// an empty value after '=', removed from) the environment.
// A tool that stays in the background (xclip -i) gets no output pipe: captureOutput false.
RunResult RunTool(const std::vector<std::string>& argv, const std::string& input = "",
                  const std::vector<std::string>& env = {}, bool captureOutput = true);

// The process's environment with entries added or replaced ("NAME=value") or removed
// ("NAME=").
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);
// The strings as a null-ended pointer array for exec (they must outlive it).
std::vector<char*> Pointers(std::vector<std::string>& strings);

bool OnPath(const std::string& program);

}  // namespace lx::desktoptest
