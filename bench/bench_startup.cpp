// Start-up cost of the real program on a private X server: the time from starting LEXARO.EXE
// to its dialog's first frame on the screen, and the program's peak resident memory by then,
// against the same for a small SDL2 program that shows a grey window with a line of text
// (bench_sdl_floor, the floor). The aim is a first frame within 1.15 times the floor's and a
// peak within 2 MB of it. The floor and the program are started in pairs, so that a load that
// comes and goes on the machine weighs on both alike; `ratio` is the program's median over the
// floor's, `extra_peak_MB` the difference of the peaks. With
// --benchmark_enable_random_interleaving=true (as ./dev.sh bench runs it) the repetitions of
// the two cases take turns.
//
// Three cases: nothing on the clipboard, a copied headword (the usual start), whose owner the
// program asks for the text before its dialog shows, and a copied inflected word ("etxean"),
// which the first dictionary's analyser turns into its headword before that first frame: its
// analysis file is mapped and read then. No window manager runs: none would be
// there to measure, and the frame is watched on the program's own window.
//
// Run: ./dev.sh bench, or build/default/bench/bench_startup. Needs Xvfb and xclip.
// LEXARO_BENCH_PROGRAM=/path/to/LEXARO.EXE measures that program instead of this build's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/selection_probe.h"
#include "tests/desktop/xvfb.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using lx::desktoptest::RunTool;
using lx::desktoptest::Xvfb;

// A kilobyte field of /proc/PID/status ("VmHWM:" is the peak resident set).
long StatusKb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    long kb = 0;
    while (in >> name) {
        if (name == field && in >> kb) {
            return kb;
        }
        in.ignore(1 << 10, '\n');
    }
    return -1;
}

// LEXARO_BENCH_PROGRAM names another build's program to measure instead (an earlier one, for
// a before-and-after in one run).
std::string ProgramFile() {
    const char* other = std::getenv("LEXARO_BENCH_PROGRAM");
    return other && *other ? std::string(other) : std::string(LEXARO_PROGRAM_DIR) + "/LEXARO.EXE";
}

pid_t StartProgram(const std::string& configHome, bool floor) {
    const std::string program = floor ? std::string(LEXARO_FLOOR_PROGRAM) : ProgramFile();
    const std::string font = LEXARO_FLOOR_FONT;
    std::vector<std::string> env =
        lx::desktoptest::EnvironmentWith({"XDG_CONFIG_HOME=" + configHome});
    std::vector<char*> envp = lx::desktoptest::Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(program.c_str()),
                          floor ? const_cast<char*>(font.c_str()) : nullptr, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct Start {
    bool shown = false;
    double seconds = 0;
    long peakKb = 0;
};

// One start to the first frame, then the program is ended.
Start StartOnce(const std::string& configHome, bool floor) {
    Start result;
    // A server that has just started, or is still clearing up after the last program, may
    // refuse a connection for a moment.
    lx::desktop::FirstFrameWatch watch;
    if (!lx::desktoptest::Eventually([&] { return watch.Open(); }, 80)) {
        return result;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartProgram(configHome, floor);
    result.shown = pid > 0 && watch.WaitForFrame(5000);
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (pid > 0) {
        result.peakKb = StatusKb(pid, "VmHWM:");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return result;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each iteration starts the floor and the program one after the other, first one then the
// other in turn, so that both meet the same load on the machine; the iteration's time is the
// program's, and the counters compare the medians.
void BM_StartToFirstFrame(benchmark::State& state) {
    Xvfb server;
    if (!server.Running()) {
        state.SkipWithError("Xvfb does not start");
        return;
    }
    if (state.range(0) != 0) {
        RunTool({"xclip", "-i", "-selection", "clipboard"}, state.range(0) == 1 ? "etxe" : "etxean",
                {}, false);
    }
    const lxtest::TempDir folder("lexaro-bench-start");
    const std::string& configHome = folder.path();
    std::vector<double> programMs, floorMs;
    long programKb = 0, floorKb = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        Start program, floor;
        if (floorFirst) {
            floor = StartOnce(configHome, true);
            program = StartOnce(configHome, false);
        } else {
            program = StartOnce(configHome, false);
            floor = StartOnce(configHome, true);
        }
        floorFirst = !floorFirst;
        if (!program.shown || !floor.shown) {
            state.SkipWithError("no first frame within 5 s");
            break;
        }
        state.SetIterationTime(program.seconds);
        programMs.push_back(program.seconds * 1000);
        floorMs.push_back(floor.seconds * 1000);
        programKb = std::max(programKb, program.peakKb);
        floorKb = std::max(floorKb, floor.peakKb);
    }
    const double floorMedian = Median(floorMs);
    state.counters["floor_ms"] = floorMedian;
    state.counters["ratio"] = floorMedian > 0 ? Median(programMs) / floorMedian : 0;
    state.counters["peak_rss_MB"] = static_cast<double>(programKb) / 1024.0;
    state.counters["floor_peak_rss_MB"] = static_cast<double>(floorKb) / 1024.0;
    state.counters["extra_peak_MB"] = static_cast<double>(programKb - floorKb) / 1024.0;
}

BENCHMARK(BM_StartToFirstFrame)
    ->ArgNames({"copied_word"})
    ->Args({0})
    ->Args({1})
    ->Args({2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
