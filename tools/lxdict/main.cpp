// lxdict: making, inspecting and trying dictionary files from the command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/lxdict/cli.h"
#include "tools/lxdict/find.h"
#include "tools/lxdict/lookup.h"

namespace lxdict {

namespace {

const char kUsage[] =
    "Usage:\n"
    "  lxdict build [--coded] [--collation simple|digraph] [--from tsv|dictd|apertium]\n"
    "               [--invert] [--generator FILE [--postgenerator FILE]] [--strict]\n"
    "               -o OUT INPUT...\n"
    "  lxdict info [--json] FILE\n"
    "  lxdict dump [--json] FILE\n"
    "  lxdict lookup [--json] [--analyser FILE] FILE WORD|- [--then ACTIONS]\n"
    "  lxdict check FILE\n"
    "  lxdict compile-analyser BIN OUT\n"
    "  lxdict find [--config FILE] [-l LANGUAGE] [-d LABEL] [--json] WORD... | -\n"
    "  lxdict find [--config FILE] [-l LANGUAGE] [-d LABEL] [--json] --list\n"
    "  lxdict help [COMMAND]\n"
    "  lxdict --version\n"
    "\n"
    "build   writes a dictionary file from sources, sorted by the program's own comparison\n"
    "        for the collation (equal headwords keep their input order); --coded stores the\n"
    "        text Huffman-coded with a code made for the file.\n"
    "        --from tsv (the default): UTF-8 lines \"headword<TAB>translation,translation,...\";\n"
    "          blank lines are skipped, a UTF-8 byte-order mark too. Refused, naming file and\n"
    "          line: text that is not UTF-8 (or is UTF-16), a character outside Windows-1252,\n"
    "          a control character, an empty headword, a headword over 78 bytes (79 with\n"
    "          --coded), a translation of 80 or more characters, more than 100 translations.\n"
    "          Warned of, naming file and line: a tab in the translations, an empty\n"
    "          translation, a space after a comma, a headword seen before; --strict refuses\n"
    "          them.\n"
    "        --from dictd: a dict-server database, INPUT being NAME.index (or NAME) with\n"
    "          NAME.dict.dz or NAME.dict beside it. Kept of each definition: its lines,\n"
    "          less the first when it repeats the headword (by the collation, with or\n"
    "          without a /pronunciation/), each without a leading \"1.\" number, split at\n"
    "          ',' and ';', trimmed, Unicode hyphens as '-', without repetitions. Left out\n"
    "          and counted on standard error: the database's own 00database entries,\n"
    "          headwords and translations with characters outside Windows-1252 or over\n"
    "          the limits above, translations after the 100th. A headword is spelt as its\n"
    "          definition writes it; one listed twice gets both definitions, in order.\n"
    "        --from apertium: lt-print output of an Apertium bilingual transducer; --invert\n"
    "          makes its right side the headwords. --generator names the right side's\n"
    "          language's *.autogen.bin (--postgenerator its *.autopgen.bin): that side is\n"
    "          then its citation form with the tags the data fixes (chico<n><f> is chica);\n"
    "          forms the generator refuses stay plain lemmas and are counted.\n"
    "        OUT may not be one of the inputs; it is replaced only once fully written.\n"
    "        INPUT - is standard input (tsv and apertium); a pipe by name is refused.\n"
    "info    header fields, entry count, index start, code tree size and depth, file size.\n"
    "dump    every entry as the program reads it; TSV that build reads back, or with --json\n"
    "        one object per line: {\"entry\": N, \"headword\": ..., \"translations\": [...]}.\n"
    "lookup  the main dialog's look-up of WORD; --then up,down,pgup,pgdn,sbup,sbdown. With -\n"
    "        each line of standard input is looked up in turn: one line of output for each,\n"
    "        the result field's text or with --json the look-up's object.\n"
    "        --analyser FILE: an analysis file (see compile-analyser) of the headwords'\n"
    "        language; a WORD that is no headword is looked up by its lemmas, and the\n"
    "        JSON names the lemma shown (\"lemma\": \"etxe\", or null). A word that is not\n"
    "        UTF-8 is named on standard error and gives exit 1 (with -, an empty line or\n"
    "        {\"error\": ...}, and the other words go on).\n"
    "check   signature, count, offsets, order and limits; exit 0 when sound, 1 otherwise;\n"
    "        stops after 100 problems.\n"
    "compile-analyser  the analysis file OUT (replaced whole) of an Apertium analyser BIN\n"
    "        (*.automorf.bin), for --analyser and LEXARO.CFG; needs lttoolbox (its module).\n"
    "find    each WORD (- reads one a line from standard input) in every dictionary of the\n"
    "        configuration beside the installed program (--config FILE for another): one\n"
    "        block per dictionary that has it, \"Language / Button\" and its translations one\n"
    "        a line, headed by a line \"WORD:\" when several words (or -) are given; --json\n"
    "        one object per word and dictionary. -l and -d choose dictionaries\n"
    "        by language and button label (case-blind, without the &); --list shows them with\n"
    "        their files and entry counts. Exit 0 when every word was found, 1 when some word\n"
    "        was found nowhere (the nearest headword is named on standard error).\n"
    "\n"
    "Text on the command line and in the output is UTF-8. A file the program would refuse\n"
    "gives \"Ez dut hiztegia aurkitu: <reason>\" and exit status 2, as does wrong usage;\n"
    "a source that build refuses, status 1.\n";

// One command's part of the usage: its synopsis lines and its paragraph; empty for a name
// that is not a command.
std::string CommandHelp(const std::string& command) {
    const std::string synopsis = "  lxdict " + command;
    std::string head;
    std::string body;
    bool inSynopsis = false;
    bool inBody = false;
    const std::string usage = kUsage;
    for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = usage.substr(start, end - start);
        const bool continued = line.rfind("   ", 0) == 0;
        inSynopsis = (inSynopsis && continued && line.find("lxdict") == std::string::npos) ||
                     line == synopsis || line.rfind(synopsis + " ", 0) == 0;
        inBody = (inBody && continued) || line.rfind(command + " ", 0) == 0;
        head += inSynopsis ? line + "\n" : "";
        body += inBody ? line + "\n" : "";
    }
    return head.empty() || command.empty() ? "" : "Usage:\n" + head + "\n" + body;
}

// The help of one command; a name that is no command is wrong usage, as it is without help.
int PrintHelp(const std::string& command) {
    if (command == "help" || command == "--help" || command == "-h") {
        PrintUsage(true);
        return kExitOk;
    }
    const std::string help = CommandHelp(command);
    if (help.empty()) {
        return UsageError("unknown command \"" + command + "\"");
    }
    std::fputs(help.c_str(), stdout);
    return kExitOk;
}

}  // namespace

void PrintUsage(bool toStdout) {
    std::fputs(kUsage, toStdout ? stdout : stderr);
}

int UsageError(const std::string& problem, const std::string& command) {
    if (!problem.empty()) {
        std::fprintf(stderr, "lxdict: %s\n", problem.c_str());
    }
    const std::string help = CommandHelp(command);
    if (help.empty()) {
        PrintUsage(false);
    } else {
        std::fprintf(stderr, "%s(\"lxdict help\" gives them all.)\n", help.c_str());
    }
    return kExitRefused;
}

int Refuse(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", kRefusedMessage, reason.c_str());
    return kExitRefused;
}

}  // namespace lxdict

int main(int argc, char** argv) {
    using namespace lxdict;
    if (argc < 2) {
        return UsageError("");
    }
    const std::string command = argv[1];
    if (command == "--version") {
        std::printf("lxdict (Lexaro) %s\n", LXDICT_VERSION);
        return kExitOk;
    }
    const bool askedHelp = command == "help" && argc > 2;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || askedHelp) {
            return PrintHelp(askedHelp ? argv[2] : command);
        }
    }
    if (command == "build") {
        return RunBuild(argc - 1, argv + 1);
    }
    if (command == "info") {
        return RunInfo(argc - 1, argv + 1);
    }
    if (command == "dump") {
        return RunDump(argc - 1, argv + 1);
    }
    if (command == "check") {
        return RunCheck(argc - 1, argv + 1);
    }
    if (command == "compile-analyser") {
        return RunCompileAnalyser(argc - 1, argv + 1);
    }
    if (command == "lookup") {
        return RunLookup(argc - 1, argv + 1);
    }
    if (command == "find") {
        return RunFind(argc - 1, argv + 1);
    }
    if (command == "help" || command == "--help" || command == "-h") {
        PrintUsage(true);
        return kExitOk;
    }
    return UsageError("unknown command \"" + command + "\"");
}
