// lxdict: making, inspecting and trying dictionary files from the command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp1252.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/find.h"
#include "tools/lxdict/lookup.h"

namespace lxdict {

namespace {

const char kUsage[] =
    "Usage:\n"
    "  lxdict build [--coded] [--collation simple|digraph] [--from tsv|dictd|apertium]\n"
    "               [--invert] [--generator FILE [--postgenerator FILE]] -o OUT INPUT...\n"
    "  lxdict info [--json] FILE\n"
    "  lxdict dump [--json] FILE\n"
    "  lxdict lookup [--json] [--analyser FILE] FILE WORD|- [--then ACTIONS]\n"
    "  lxdict check FILE\n"
    "  lxdict find [--config FILE] [-l LANGUAGE] [-d LABEL] [--json] WORD... | -\n"
    "  lxdict find [--config FILE] [-l LANGUAGE] [-d LABEL] [--json] --list\n"
    "  lxdict help\n"
    "\n"
    "build   writes a dictionary file from sources, sorted by the program's own comparison\n"
    "        for the collation (equal headwords keep their input order); --coded stores the\n"
    "        text Huffman-coded with a code made for the file.\n"
    "        --from tsv (the default): UTF-8 lines \"headword<TAB>translation,translation,...\";\n"
    "          blank lines are skipped. Refused, naming file and line: a character outside\n"
    "          Windows-1252, an empty headword, a headword over 78 bytes (79 with --coded),\n"
    "          a translation of 80 or more characters, more than 100 translations.\n"
    "        --from dictd: a dict-server database, INPUT being NAME.index (or NAME) with\n"
    "          NAME.dict.dz or NAME.dict beside it. Kept of each definition: its lines,\n"
    "          less the first when it repeats the headword (by the collation, with or\n"
    "          without a /pronunciation/), each without a leading \"1.\" number, split at\n"
    "          ',' and ';', trimmed, Unicode hyphens as '-', without repetitions. Left out\n"
    "          and counted on standard error: the database's own 00database entries,\n"
    "          headwords and translations with characters outside Windows-1252 or over\n"
    "          the limits above, translations after the 100th.\n"
    "        --from apertium: lt-print output of an Apertium bilingual transducer; --invert\n"
    "          makes its right side the headwords. --generator names the right side's\n"
    "          language's *.autogen.bin (--postgenerator its *.autopgen.bin): that side is\n"
    "          then its citation form with the tags the data fixes (chico<n><f> is chica);\n"
    "          forms the generator refuses stay plain lemmas and are counted.\n"
    "        OUT may not be one of the inputs; it is replaced only once fully written.\n"
    "info    header fields, entry count, index start, code tree size and depth, file size.\n"
    "dump    every entry as the program reads it; TSV that build reads back, or with --json\n"
    "        one object per line: {\"entry\": N, \"headword\": ..., \"translations\": [...]}.\n"
    "lookup  the main dialog's look-up of WORD; --then up,down,pgup,pgdn,sbup,sbdown. With -\n"
    "        each line of standard input is looked up in turn: one line of output for each,\n"
    "        the result field's text or with --json the look-up's object.\n"
    "        --analyser FILE: an Apertium analyser (*.automorf.bin) of the headwords'\n"
    "        language; a WORD that is no headword is looked up by its lemmas, and the\n"
    "        JSON names the lemma shown (\"lemma\": \"etxe\", or null).\n"
    "check   signature, count, offsets, order and limits; exit 0 when sound, 1 otherwise.\n"
    "find    each WORD (- reads one a line from standard input) in every dictionary of the\n"
    "        configuration beside the installed program (--config FILE for another): one\n"
    "        block per dictionary that has it, \"Language / Button\" and its translations one\n"
    "        a line; --json one object per word and dictionary. -l and -d choose dictionaries\n"
    "        by language and button label (case-blind, without the &); --list shows them with\n"
    "        their files and entry counts. Exit 0 when every word was found, 1 when some word\n"
    "        was found nowhere (the nearest headword is named on standard error).\n"
    "\n"
    "Text on the command line and in the output is UTF-8. A file the program would refuse\n"
    "gives \"Ez dut hiztegia aurkitu: <reason>\" and exit status 2, as does wrong usage.\n";

}  // namespace

void PrintUsage(bool toStdout) {
    std::fputs(kUsage, toStdout ? stdout : stderr);
}

int UsageError(const std::string& problem) {
    if (!problem.empty()) {
        std::fprintf(stderr, "lxdict: %s\n", problem.c_str());
    }
    PrintUsage(false);
    return kExitRefused;
}

int Refuse(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", kRefusedMessage, reason.c_str());
    return kExitRefused;
}

std::string ToUtf8(const std::string& cp1252) {
    return lx::Cp1252ToUtf8(cp1252);
}

std::string JsonString(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out.push_back('"');
    std::size_t plain = 0;  // the start of the run of characters that need no escape
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const char* escape = c == '"'    ? "\\\""
                             : c == '\\' ? "\\\\"
                             : c == '\n' ? "\\n"
                             : c == '\r' ? "\\r"
                             : c == '\t' ? "\\t"
                                         : nullptr;
        if (escape == nullptr && c >= 0x20 && c != 0x7F) {
            continue;
        }
        out.append(utf8, plain, i - plain);
        plain = i + 1;
        if (escape != nullptr) {
            out += escape;
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        }
    }
    out.append(utf8, plain, std::string::npos);
    out.push_back('"');
    return out;
}

}  // namespace lxdict

int main(int argc, char** argv) {
    using namespace lxdict;
    if (argc < 2) {
        return UsageError("");
    }
    const std::string command = argv[1];
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintUsage(true);
            return kExitOk;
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
