// A private X server for a test process: Xvfb on a free display (-displayfd), optionally with
// openbox as the window manager, and small helpers to run X tools by argument vector.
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
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return condition();
}

class Xvfb {
  public:
    // Starts the server and sets DISPLAY; Running() is false when Xvfb is not installed.
    explicit Xvfb(bool windowManager = false);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    bool Running() const { return pid_ > 0; }
    // Ends the server early, as when a session ends under a program.
    void Stop();
    const std::string& Display() const { return display_; }

  private:
    void StartWindowManager();
    pid_t pid_ = -1;
    pid_t wm_ = -1;
    std::string display_;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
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
