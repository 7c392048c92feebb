// A private X server for a test process: Xvfb on a free display, optionally with a window
// manager, and small helpers to run X tools by argument vector.
//
// LEXARO_TEST_DISPLAYS keeps the servers to display numbers of the machine's choosing: one
// number ("95") or a range ("90-99"), each tried in turn until one is free. Unset, a free
// number from 100 up is taken, never a display a person may be using (:0 and the few after).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lx::desktoptest {

// Waits for a condition that another process brings about: bounded (800 tries: 20 s and the
// time the tries take), generous for a loaded machine, and over as soon as the condition holds.
// Every caller asserts the result, with a message saying what did not happen.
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

// The display numbers LEXARO_TEST_DISPLAYS allows, in the order to try them; unset, 100 to
// 999, from a place that differs from process to process (tests start servers at once). A
// malformed value allows nothing, so that a typo cannot let the tests take a display number
// they were meant to leave alone.
std::vector<int> AllowedDisplayNumbers(const char* setting, bool* malformed = nullptr);

class Xvfb {
  public:
    // Starts the server and sets DISPLAY, then the window manager named (openbox, icewm,
    // fluxbox, i3, metacity, mutter, xfwm4), if any; Running() is false when Xvfb is not
    // installed or no display is free. ManagerRunning() says whether the manager started.
    // serverArgs are added to Xvfb's own ("-auth", file...).
    explicit Xvfb(const std::string& windowManager = "", int dpi = 96,
                  std::vector<std::string> serverArgs = {});
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    bool Running() const { return pid_ > 0; }
    bool ManagerRunning() const { return wm_ > 0; }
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
    std::vector<std::string> ManagerCommand(const std::string& name);
    bool StartSessionBus();
    pid_t pid_ = -1;
    pid_t wm_ = -1;
    pid_t bus_ = -1;  // the session bus of a manager that needs one (xfwm4's settings)
    std::string busAddress_;
    std::string display_;
    std::unique_ptr<lxtest::TempDir> files_;  // the manager's configuration and bus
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
