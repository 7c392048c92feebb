// Runs a built program the way its users do, for the command-line tests: an argument vector
// (never a shell), standard output and error captured, the exit status.
#pragma once

#include <string>
#include <vector>

namespace lxtest {

struct ProgramRun {
    int status;  // the exit status; 128 + the signal for a program killed by one; -1 unstarted
    std::string out;
    std::string err;
};

// args[0] is the program's path. Output goes through files in scratchDir, so a large output
// cannot block the program on a full pipe.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& scratchDir);
// The same with `input` as its standard input.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& scratchDir,
                      const std::string& input);

// The same with standard output going to stdoutPath (such as /dev/full, for write errors);
// its `out` is then empty.
ProgramRun RunProgramWritingTo(const std::vector<std::string>& args, const std::string& scratchDir,
                               const std::string& input, const std::string& stdoutPath);

}  // namespace lxtest
