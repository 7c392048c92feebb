/*
 * Turns one command's arguments into calls of its option handler and a list of operands, leaving
 * the splitting to getopt_long. ParseCommandLine builds getopt's short and long tables from one
 * Option list; ParseFileCommand narrows the operands to a single file, and InspectCommandFile then
 * opens it. When one of them returns false the command is over and status holds its exit code.
 * getopt_long keeps its state in globals, so Complaint has to read optind and optopt before
 * another parse starts.
 */
#include "tools/lxdict/options.h"

#include <getopt.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/lxdict/cli.h"
#include "tools/lxdict/examine.h"

namespace lxdict {
namespace {

// An option with the id 1 would be mistaken for an operand.
constexpr int kOperand = 1;  // getopt_long's code for an operand met among the options

bool HasLetter(const Option& o) {
    // 'h' (104) passes; 256 and up would not fit the char that the short table needs.
    return o.id > 0 && o.id < kLongOnly;
}

const Option* ById(const std::vector<Option>& all, int id) {
    for (const Option& o : all) {
        if (o.id == id) {
            return &o;
        }
    }
    return nullptr;
}

// "--name", or "-l" for an option given by its letter.
std::string Spelt(const Option& o, bool asLetter) {
    return asLetter && HasLetter(o) ? std::string("-") + static_cast<char>(o.id)
                                    : std::string("--") + o.name;
}

// The long options that a prefix (an abbreviation getopt_long accepts) could stand for.
std::string Candidates(const std::vector<Option>& all, const std::string& given) {
    // "--js=1" gives "js". Without '=' the length is npos - 2, still past the end, so the whole
    // name is taken.
    const std::string name = given.substr(2, given.find('=') - 2);
    std::string list;
    int n = 0;
    for (const Option& o : all) {
        if (std::strncmp(o.name, name.c_str(), name.size()) == 0) {
            list += std::string(list.empty() ? "" : ", ") + "--" + o.name;
            ++n;
        }
    }
    // A prefix is ambiguous from two matches on; an empty list makes Complaint say "unknown"
    // instead.
    return n > 1 ? list : "";
}

// getopt_long's complaint about one argument, in words.
std::string Complaint(int code, const std::vector<Option>& all, char** argv) {
    // getopt_long has already stepped past the long option it rejects, hence the argument before
    // optind.
    const std::string last = optind > 0 ? argv[optind - 1] : "";
    if (code == ':') {
        const Option* o = ById(all, optopt);
        // optopt is the same id for both spellings, so the argument itself shows which one the
        // user typed.
        const bool asLetter = last.rfind("--", 0) != 0;
        return "option " + (o != nullptr ? Spelt(*o, asLetter) : last) + " needs a value";
    }
    // getopt_long leaves optopt at 0 for a long name that is unknown or ambiguous.
    if (optopt == 0) {
        const std::string could = Candidates(all, last);
        return could.empty() ? "unknown option " + last.substr(0, last.find('='))
                             : "option " + last + " is ambiguous (" + could + ")";
    }
    // A known id here means a flag given a value, as in "--json=1". Testing this first keeps
    // long-only ids away from the cast to char below.
    if (const Option* o = ById(all, optopt); o != nullptr) {
        return "option --" + std::string(o->name) + " takes no value";
    }
    return std::string("unknown option -") + static_cast<char>(optopt);
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, std::initializer_list<Option> options,
                      const OptionHandler& onOption, std::vector<std::string>& operands,
                      int& status) {
    std::vector<Option> all(options);
    // 'h' is handled before onOption is asked, so a command cannot use that id for itself.
    all.push_back({"help", 'h', false});
    // '-': operands come back in place, whatever POSIXLY_CORRECT says; ':': no messages of its
    // own, a missing value told apart from an unknown option.
    std::string letters = "-:";
    std::vector<option> longs;
    for (const Option& o : all) {
        if (HasLetter(o)) {
            letters += static_cast<char>(o.id);
            letters += o.takesValue ? ":" : "";
        }
        longs.push_back({o.name, o.takesValue ? required_argument : no_argument, nullptr, o.id});
    }
    // getopt_long finds the end of the table by this all-zero entry.
    longs.push_back({nullptr, 0, nullptr, 0});
    const std::string command = argv[0];
    optind = 0;  // starts getopt_long afresh
    opterr = 0;
    for (;;) {
        const int code = getopt_long(argc, argv, letters.c_str(), longs.data(), nullptr);
        if (code == -1) {
            break;
        }
        std::string problem;
        if (code == kOperand) {
            operands.emplace_back(optarg);
        } else if (code == '?' || code == ':') {
            // Options before the bad one have already reached onOption, and operands may be partly
            // filled.
            status = UsageError(Complaint(code, all, argv), command);
            return false;
        } else if (code == 'h') {
            status = PrintCommandHelp(command);
            // A flag leaves optarg null, from which no std::string can be made.
            return false;
        } else if (!onOption(code, optarg != nullptr ? optarg : "", problem)) {
            status = UsageError(problem, command);
            return false;
        }
    }
    // What follows "--" is left unread by getopt_long; "-- -x" gives the operand "-x".
    for (int i = optind; i < argc; ++i) {
        operands.emplace_back(argv[i]);
    }
    return true;
}

bool ParseFileCommand(int argc, char** argv, bool* json, std::string& file, int& status) {
    constexpr int kJson = kLongOnly;
    std::vector<std::string> operands;
    // Writes through json untested: with json null no option but help is registered, so this is
    // not called.
    const auto take = [json](int, const std::string&, std::string&) {
        *json = true;
        return true;
    };
    const bool go = json != nullptr ? ParseCommandLine(argc, argv, {{"json", kJson, false}}, take,
                                                       operands, status)
                                    : ParseCommandLine(argc, argv, {}, take, operands, status);
    if (!go) {
        return false;
    }
    if (operands.size() != 1) {
        status = UsageError(
            operands.empty() ? "no FILE given"
                             : "one FILE at a time (" + std::to_string(operands.size()) + " given)",
            argv[0]);
        return false;
    }
    file = operands[0];
    return true;
}

bool InspectCommandFile(int argc, char** argv, bool* json, std::string& file, Inspection& f,
                        int& status) {
    // ParseCommandLine sets status only when it ends the command, so success needs a value
    // beforehand.
    status = kExitOk;
    if (!ParseFileCommand(argc, argv, json, file, status)) {
        return false;
    }
    if (!InspectFile(file, f)) {
        status = Refuse(f.reason);
        return false;
    }
    return true;
}

}  // namespace lxdict
