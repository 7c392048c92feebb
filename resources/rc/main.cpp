// lxrc [-I folder]... script.rc -o output.cpp [-d depfile]
//
// Compiles a resource script into C++ tables. The output is written next to its final name
// and renamed into place, so a failed run never leaves a half-written source behind. With -d,
// every file the script read (headers, icons) is listed in a make-style depfile, so that the
// build knows them without a hand-kept list.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "resources/rc/rc.h"

namespace {

int Usage() {
    std::cerr << "usage: lxrc [-I folder]... script.rc -o output.cpp [-d depfile]\n";
    return 2;
}

bool WriteAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Make's escapes for a path in a rule: spaces, '#' and '$'.
std::string DepfilePath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') {
            out += '\\';
        } else if (c == '$') {
            out += '$';
        }
        out += c;
    }
    return out;
}

std::string Depfile(const std::string& output, const std::string& input,
                    const std::vector<std::string>& dependencies) {
    std::string text = DepfilePath(output) + ": ";
    text += DepfilePath(input);
    for (const std::string& d : dependencies) {
        text += " \\\n  ";
        text += DepfilePath(d);
    }
    return text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    lxrc::Options options;
    std::string input;
    std::string output;
    std::string depfile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-I" && i + 1 < argc) {
            options.includeDirs.emplace_back(argv[++i]);
        } else if (arg.rfind("-I", 0) == 0 && arg.size() > 2) {
            options.includeDirs.push_back(arg.substr(2));
        } else if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "-d" && i + 1 < argc) {
            depfile = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return Usage();
        }
    }
    if (input.empty() || output.empty()) {
        return Usage();
    }
    lxrc::Script script;
    std::string error;
    if (!lxrc::CompileFile(input, options, script, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const std::size_t slash = input.rfind('/');
    const std::string sourceName = slash == std::string::npos ? input : input.substr(slash + 1);
    if (!WriteAtomically(output, lxrc::EmitModule(script, sourceName))) {
        std::cerr << output << ": cannot write the output: " << std::strerror(errno) << "\n";
        return 1;
    }
    if (!depfile.empty() &&
        !WriteAtomically(depfile, Depfile(output, input, script.dependencies))) {
        std::cerr << depfile << ": cannot write the dependencies: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}
