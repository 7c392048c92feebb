// One command's command line, parsed by getopt_long as GNU tools parse theirs: long options
// with "--name=value" or "--name value", short ones bundled ("-lingelesa", "-ji"), "--" ending
// the options, and -h/--help for every command. Operands keep their order among the options.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/lxdict/examine.h"

namespace lxdict {

struct Option {
    const char* name;  // the long name, without "--"
    int id;            // a letter is also the short option; ids from kLongOnly up have none
    bool takesValue;
};

// The first id of an option without a short form.
inline constexpr int kLongOnly = 256;

// Called for each option in command-line order with its value (empty for a flag); false with a
// problem (one line, without the command's name) for a value it refuses.
using OptionHandler = std::function<bool(int id, const std::string& value, std::string& problem)>;

// Parses argv[1..] (argv[0] is the command's name). True when the command should go on; false
// when it is done, with its exit status in `status`: its help printed (0), or a usage error
// printed (2).
bool ParseCommandLine(int argc, char** argv, std::initializer_list<Option> options,
                      const OptionHandler& onOption, std::vector<std::string>& operands,
                      int& status);

// For the commands that take "[--json] FILE" (json null: FILE alone); false as above, a wrong
// number of files being a usage error.
bool ParseFileCommand(int argc, char** argv, bool* json, std::string& file, int& status);

// The one dictionary a command takes (info, dump, check): its options parsed (`json` may be
// null for a command without --json) and its file inspected. False when the command ends
// here, with its exit status in `status` (a usage error, --help, or a refused file).
bool InspectCommandFile(int argc, char** argv, bool* json, std::string& file, Inspection& f,
                        int& status);

// The help of one command on standard output; its exit status (0).
int PrintCommandHelp(const std::string& command);

}  // namespace lxdict
