// lxdict: making, inspecting and trying dictionary files from the command line.
//
// One row of kCommands per command: its name, the function that runs it and its part of the
// usage. A command parses its own options (options.h); main() only dispatches, then makes sure
// that what was written to standard output reached it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/lxdict/cli.h"
#include "tools/lxdict/find.h"
#include "tools/lxdict/formats.h"
#include "tools/lxdict/lookup.h"
#include "tools/lxdict/options.h"
#include "tools/lxdict/userdicts.h"

namespace lxdict {

namespace {

int RunHelp(int argc, char** argv);

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
    const char* synopsis;               // its lines of the usage, each "  lxdict NAME ..."
    const char* description;            // its paragraph, "NAME" and the text at column 8
};

const Command kCommands[] = {
    {"build", RunBuild,
     "  lxdict build [--coded] [--collation=simple|digraph] [--from=@FROM@]\n"
     "               [--invert] [--generator=FILE [--postgenerator=FILE]] [--order=FILE]\n"
     "               [--part-of-speech=TAG,...]\n"
     "               [--extra=FILE]... [--extra-new=FILE] [--extra-existing=FILE] [--strict]\n"
     "               -o OUT INPUT...\n",
     "build   writes a dictionary file from sources, sorted by the program's own comparison\n"
     "        for the collation (equal headwords keep their input order); --coded stores the\n"
     "        text Huffman-coded with a code made for the file.\n"
     "@FORMATS@"
     "        OUT may not be one of the inputs; it is replaced only once fully written.\n"
     "        INPUT - is standard input (@STDIN@); a pipe by name is refused.\n"},
    {"info", RunInfo, "  lxdict info [--json] FILE\n",
     "info    header fields, entry count, index start, code tree size and depth, file size;\n"
     "        exit 1 when the index or the last entry reaches past the end of the file.\n"},
    {"dump", RunDump, "  lxdict dump [--json] FILE\n",
     "dump    every entry as the program reads it; TSV that build reads back, or with --json\n"
     "        one object per line: {\"entry\": N, \"headword\": ..., \"translations\": [...]}.\n"
     "        An entry that reaches past the end of the file is named, and the exit is 1.\n"},
    {"lookup", RunLookup,
     "  lxdict lookup [--json] [--analyser=FILE] [--hunspell=DIC] [--then=ACTIONS] FILE WORD|-\n",
     "lookup  the main dialog's look-up of WORD; --then up,down,pgup,pgdn,sbup,sbdown. With -\n"
     "        each line of standard input is looked up in turn: one line of output for each,\n"
     "        the result field's text or with --json the look-up's object.\n"
     "        --analyser FILE: an analysis file (see compile-analyser) of the headwords'\n"
     "        language; a WORD that is no headword is looked up by its lemmas (\"via\":\n"
     "        \"analysis\" and the \"lemma\" in the JSON). --hunspell DIC: a hunspell .dic (its\n"
     "        .aff beside it); a WORD still not found is looked up by its stems (\"stem\").\n"
     "        A word that is not UTF-8 is named on standard error and gives exit 1 (with -,\n"
     "        an empty line or {\"error\": ...}, and the other words go on).\n"},
    {"check", RunCheck, "  lxdict check FILE\n",
     "check   signature, count, offsets, order and limits; exit 0 when sound, 1 otherwise;\n"
     "        stops after 100 problems.\n"},
    {"compile-analyser", RunCompileAnalyser, "  lxdict compile-analyser BIN OUT\n",
     "compile-analyser  the analysis file OUT (replaced whole) of an Apertium analyser BIN\n"
     "        (*.automorf.bin), for --analyser and LEXARO.CFG; needs lttoolbox (its module).\n"},
    {"find", RunFind,
     "  lxdict find [--config=FILE] [-l LANGUAGE] [-d LABEL] [--json]\n"
     "              [--match=exact|prefix|fuzzy | --near] [--max=N] WORD... | -\n"
     "  lxdict find [--config=FILE] [-l LANGUAGE] [-d LABEL] [--json] --list\n",
     "find    each WORD (- reads one a line from standard input) in every dictionary of the\n"
     "        configuration beside the installed program (--config FILE for another): one\n"
     "        block per dictionary that has it, \"Language / Button\" and its translations one\n"
     "        a line, headed by a line \"WORD:\" when several words (or -) are given; --json\n"
     "        one object per word and dictionary. -l and -d choose dictionaries\n"
     "        by language and button label (case-blind, without the &); --list shows them with\n"
     "        their files and entry counts. --match prefix lists the headwords that begin\n"
     "        with WORD, --match fuzzy those one or two edits from it, closest first, both\n"
     "        under the dictionary's collation; --near shows the fifteen rows the program\n"
     "        would show, the match marked; --max N (default 20) bounds each list. Exit 0\n"
     "        when every word was found, 1 when some word was found nowhere (the nearest\n"
     "        headword is named on standard error). Your own dictionaries (lxdict add) are\n"
     "        searched and listed too; --list names on standard error those of yours that\n"
     "        the program does not offer, and why.\n"},
    {"add", RunAdd,
     "  lxdict add [--config=FILE] [--analyser=FILE] DICT --language=NAME --button=LABEL\n",
     "add     copies a dictionary, checked as check checks it, into your own folder\n"
     "        ($XDG_DATA_HOME/lexaro/, else ~/.local/share/lexaro/) and gives it a button\n"
     "        LABEL ('&' before its access key) in language NAME, in the LEXARO.CFG there,\n"
     "        which the program reads after its own: no root needed. A language the program\n"
     "        has gets the button in a place it leaves free; another language comes after\n"
     "        the program's. --analyser FILE copies the dictionary's analyser beside it.\n"
     "        Refused, with nothing changed: a fifth language, a sixth button of a language,\n"
     "        a label the language has already, a new language whose name begins one the\n"
     "        program has (exit 1); names with spaces, commas or any of [ ] = ; / \\ (exit 2).\n"},
    {"remove", RunRemove, "  lxdict remove [--config=FILE] [--language=NAME] LABEL\n",
     "remove  takes your button LABEL (of language NAME, when several languages have one)\n"
     "        away, with its line and its files.\n"},
    {"help", RunHelp, "  lxdict help [COMMAND]\n  lxdict COMMAND --help\n  lxdict --version\n",
     "help    this text, or one command's part of it.\n"},
};

const char kTrailer[] =
    "\n"
    "Options take their values as --name=VALUE or --name VALUE, short ones bundled (-lingelesa);\n"
    "-- ends the options (for a WORD that begins with -). Text on the command line and in the\n"
    "output is UTF-8. A file the program would refuse gives \"Ez dut hiztegia aurkitu:\n"
    "<reason>\" and exit status 2, as does wrong usage; a source that build refuses, or output\n"
    "that cannot be written, status 1.\n";

const Command* FindCommand(const std::string& name) {
    for (const Command& c : kCommands) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

// A command's text with the table of source formats filled in.
std::string Filled(const char* text) {
    std::string s = text;
    const std::string stdinFormats =
        SourceFormatNamesWhere([](const SourceFormat& f) { return f.bStandardInput; }, " and ");
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"@FORMATS@", SourceFormatsHelp()},
          {"@FROM@", SourceFormatNames("|")},
          {"@STDIN@", stdinFormats}}) {
        if (const std::size_t at = s.find(mark); at != std::string::npos) {
            s.replace(at, mark.size(), value);
        }
    }
    return s;
}

std::string FullUsage() {
    std::string synopses = "Usage:\n";
    std::string descriptions;
    for (const Command& c : kCommands) {
        synopses += Filled(c.synopsis);
        descriptions += Filled(c.description);
    }
    return synopses + "\n" + descriptions + kTrailer;
}

void PrintPart(const Command& c) {
    std::printf("Usage:\n%s\n%s%s", Filled(c.synopsis).c_str(), Filled(c.description).c_str(),
                kTrailer);
}

// `lxdict help [COMMAND]`: a name that is no command is wrong usage, as it is without help.
int RunHelp(int argc, char** argv) {
    if (argc > 2) {
        return UsageError("help takes at most one COMMAND", "help");
    }
    const std::string name = argc == 2 ? argv[1] : "help";
    if (name == "--version") {
        PrintPart(*FindCommand("help"));
        return kExitOk;
    }
    if (name == "-h" || name == "--help") {
        return PrintCommandHelp("help");
    }
    if (FindCommand(name) == nullptr) {
        return UsageError("unknown command \"" + name + "\"");
    }
    return PrintCommandHelp(name);
}

// What was written to standard output must have reached it: a full disk or a closed pipe is a
// failure, even of --help, which buffered output would otherwise hide until exit.
int FinishOutput(int status) {
    errno = 0;
    bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    int error = errno;
    if (std::fclose(stdout) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (!failed) {
        return status;
    }
    std::fprintf(stderr, "lxdict: cannot write the output%s%s\n", error != 0 ? ": " : "",
                 error != 0 ? std::strerror(error) : "");
    return status == kExitOk ? kExitProblems : status;
}

int Dispatch(int argc, char** argv) {
    if (argc < 2) {
        return UsageError("no command given");
    }
    const std::string name = argv[1];
    if (name == "--version") {
        std::printf("lxdict (Lexaro) %s\n", LXDICT_VERSION);
        return kExitOk;
    }
    if (name == "--help" || name == "-h") {
        std::fputs(FullUsage().c_str(), stdout);
        return kExitOk;
    }
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        return UsageError("unknown command \"" + name + "\"");
    }
    return command->run(argc - 1, argv + 1);
}

}  // namespace

int PrintCommandHelp(const std::string& command) {
    const Command* c = FindCommand(command);
    if (c == nullptr || command == "help") {
        std::fputs(FullUsage().c_str(), stdout);
    } else {
        PrintPart(*c);
    }
    return kExitOk;
}

int UsageError(const std::string& problem, const std::string& command) {
    const std::string who = command.empty() ? "lxdict" : "lxdict " + command;
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", who.c_str(),
                 ForErrorTerminal(problem).c_str(), who.c_str());
    return kExitRefused;
}

int Refuse(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", kRefusedMessage, reason.c_str());
    return kExitRefused;
}

}  // namespace lxdict

int main(int argc, char** argv) {
    return lxdict::FinishOutput(lxdict::Dispatch(argc, argv));
}
