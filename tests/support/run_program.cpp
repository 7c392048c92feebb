#include "tests/support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace lxtest {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramRun Run(const std::vector<std::string>& args, const std::string& scratchDir,
               const std::string* input, const std::string* stdoutPath = nullptr) {
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const std::string outPath = stdoutPath != nullptr ? *stdoutPath : scratchDir + "/.run-out";
    const std::string errPath = scratchDir + "/.run-err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const std::string inPath = scratchDir + "/.run-in";
    if (input != nullptr) {
        std::ofstream(inPath, std::ios::binary | std::ios::trunc) << *input;
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    }
    ProgramRun run{-1, "", ""};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = stdoutPath != nullptr ? "" : ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& scratchDir) {
    return Run(args, scratchDir, nullptr);
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& scratchDir,
                      const std::string& input) {
    return Run(args, scratchDir, &input);
}

ProgramRun RunProgramWritingTo(const std::vector<std::string>& args, const std::string& scratchDir,
                               const std::string& input, const std::string& stdoutPath) {
    return Run(args, scratchDir, &input, &stdoutPath);
}

}  // namespace lxtest
