// `lxdict info` and `lxdict check`: what a file's header says, and whether the whole file is
// sound for the program.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/engine_host.h"
#include "tools/lxdict/examine.h"
#include "tools/lxdict/options.h"

namespace lxdict {
namespace {

// Prints one object on one line. Its strings are all fixed words, so nothing needs JSON escaping.
// The tree keys are printed for plain files as well, unlike in the text form.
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
    // Any non-zero field counts as coded, so the raw number is shown beside the word: 0 gives
    // "plain (field 0)", 2 gives "coded (field 2)".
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

// Whether the program's reader finds the whole file: every entry's index slot and headword, and
// the translations of the entry that lies last, where a file cut short is cut. A count beyond
// the index table is read one slot past its end, which is enough to say so. False, said on
// standard error, when a read ran past the end of the file.
bool ReadsWhole(const std::string& file, const Inspection& f) {
    std::string error;
    if (!StartEngineHost(nullptr, error) || !OpenInSlot0(file, error)) {
        StopEngineHost();
        return true;  // InspectFile has just accepted it; nothing more to say
    }
    const std::int64_t inFile = (static_cast<std::int64_t>(f.bytes.size()) - f.indexOffset) / 4;
    const std::int64_t count =
        std::min<std::int64_t>(f.count, std::max<std::int64_t>(inFile, 0) + 1);
    EntryRecord last{-1, {}};
    for (std::int32_t n = 0; n < count; ++n) {
        EntryRecord rec;
        ReadEntry(rec, n);
        last = rec.offset >= last.offset ? rec : last;
    }
    bSearchDone = TRUE;
    AddHeadwordRow(last, 0);
    ShowTranslations(0);
    const bool cut = ReportReadPastEnd("info", file);
    StopEngineHost();
    return !cut;
}

}  // namespace

int RunInfo(int argc, char** argv) {
    bool json = false;
    std::string file;
    Inspection f;
    if (int status = kExitOk; !InspectCommandFile(argc, argv, &json, file, f, status)) {
        return status;
    }
    if (json) {
        PrintInfoJson(f);
    } else {
        PrintInfoText(f);
    }
    return ReadsWhole(file, f) ? kExitOk : kExitProblems;
}

int RunCheck(int argc, char** argv) {
    std::string file;
    Inspection f;
    if (int status = kExitOk; !InspectCommandFile(argc, argv, nullptr, file, f, status)) {
        return status;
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
