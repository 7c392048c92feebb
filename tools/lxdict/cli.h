// The subcommands of lxdict and what they share: exit codes, the refusal message, JSON text.
#pragma once

#include <string>

namespace lxdict {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblems = 1;  // problems found (check), a word not found, no output
inline constexpr int kExitRefused = 2;   // wrong usage, or a file the program would refuse

// The program's own message for a dictionary it refuses (IDS_ERROR_DICTIONARY).
inline constexpr const char* kRefusedMessage = "Ez dut hiztegia aurkitu";

// Each takes its arguments with argv[0] the subcommand's name.
int RunBuild(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunDump(int argc, char** argv);
int RunCheck(int argc, char** argv);
int RunCompileAnalyser(int argc, char** argv);

// Prints "Ez dut hiztegia aurkitu: <reason>" on standard error; returns kExitRefused.
int Refuse(const std::string& reason);
// Prints "lxdict COMMAND: PROBLEM" and where the help is on standard error, as GNU tools do, so
// that the problem is not lost in the usage; returns kExitRefused.
int UsageError(const std::string& problem, const std::string& command = "");

// A JSON string literal for UTF-8 text, quotes included; control characters escaped, and each
// byte that is not UTF-8 given as U+FFFD, so that the output is always UTF-8.
std::string JsonString(const std::string& utf8);
// UTF-8 text for a terminal when standard output is one: control characters (C0, DEL, C1)
// as visible escapes such as \x1B or \u0085, so that a file cannot move the cursor, change
// colours or retitle the window. Unchanged when output goes elsewhere.
std::string ForTerminal(const std::string& utf8);
// The same for standard error, when it is a terminal.
std::string ForErrorTerminal(const std::string& utf8);
// The program's text (Windows-1252) as UTF-8.
std::string ToUtf8(const std::string& cp1252);

}  // namespace lxdict
