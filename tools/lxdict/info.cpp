// `lxdict info` and `lxdict check`: what a file's header says, and whether the whole file is
// sound for the program.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/lxdict/cli.h"
#include "tools/lxdict/examine.h"
#include "tools/lxdict/options.h"

namespace lxdict {
namespace {

void PrintInfoJson(const Inspection& f) {
    std::printf(
        "{\"coded\": %s, \"coded_field\": %u, \"collation\": \"%s\", \"collation_field\": %u, "
        "\"count\": %d, \"index_offset\": %lld, \"size\": %zu, \"tree_nodes\": %zu, "
        "\"tree_leaves\": %d, \"tree_depth\": %d}\n",
        f.coded != 0 ? "true" : "false", f.coded, f.collation != 0 ? "digraph" : "simple",
        f.collation, f.count, static_cast<long long>(f.indexOffset), f.bytes.size(), f.tree.size(),
        f.treeLeaves, f.treeDepth);
}

void PrintInfoText(const Inspection& f) {
    std::printf("signature:    valid\n");
    std::printf("text:         %s (field %u)\n", f.coded != 0 ? "coded" : "plain", f.coded);
    std::printf("collation:    %s (field %u)\n", f.collation != 0 ? "digraph" : "simple",
                f.collation);
    std::printf("entries:      %d\n", f.count);
    std::printf("index start:  %lld\n", static_cast<long long>(f.indexOffset));
    if (f.coded != 0) {
        std::printf("code tree:    %zu nodes, %d leaves, depth %d\n", f.tree.size(), f.treeLeaves,
                    f.treeDepth);
    }
    std::printf("file size:    %zu bytes\n", f.bytes.size());
}

}  // namespace

int RunInfo(int argc, char** argv) {
    bool json = false;
    std::string file;
    if (int status = kExitOk; !ParseFileCommand(argc, argv, &json, file, status)) {
        return status;
    }
    Inspection f;
    if (!InspectFile(file, f)) {
        return Refuse(f.reason);
    }
    if (json) {
        PrintInfoJson(f);
    } else {
        PrintInfoText(f);
    }
    // The header may be sound while the rest is missing: a file cut short is no dictionary to
    // pass on.
    if (const std::string past = PastTheEnd(f); !past.empty()) {
        std::fprintf(stderr, "lxdict info: %s: %s\n", ForErrorTerminal(file).c_str(), past.c_str());
        return kExitProblems;
    }
    return kExitOk;
}

int RunCheck(int argc, char** argv) {
    std::string file;
    if (int status = kExitOk; !ParseFileCommand(argc, argv, nullptr, file, status)) {
        return status;
    }
    Inspection f;
    if (!InspectFile(file, f)) {
        return Refuse(f.reason);
    }
    const std::vector<std::string> problems = CheckDictionary(f);
    for (const std::string& p : problems) {
        std::printf("%s: %s\n", file.c_str(), p.c_str());
    }
    if (problems.empty()) {
        std::printf("%s: sound, %d entries\n", file.c_str(), f.count);
        return kExitOk;
    }
    return kExitProblems;
}

}  // namespace lxdict
