// `lxdict dump`: every entry as the program reads it, through the program's own engine and
// its translations list.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "resources/resource.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/engine_host.h"
#include "tools/lxdict/examine.h"
#include "tools/lxdict/options.h"

namespace lxdict {
namespace {

void PrintEntryJson(std::int32_t n, const std::string& headword,
                    const std::vector<std::string>& items) {
    std::string line = "{\"entry\": " + std::to_string(n) +
                       ", \"headword\": " + JsonString(ToUtf8(headword)) + ", \"translations\": [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        line += (i != 0 ? ", " : "") + JsonString(ToUtf8(items[i]));
    }
    line += "]}\n";
    std::fputs(line.c_str(), stdout);
}

// True when the TSV line would not read back as this entry: a tab or line end in the
// headword, or a line end in an item (files not made by `build` may hold them).
bool BreaksTsv(const std::string& headword, const std::vector<std::string>& items) {
    if (headword.find_first_of("\t\r\n") != std::string::npos) {
        return true;
    }
    for (const std::string& item : items) {
        if (item.find_first_of("\r\n") != std::string::npos) {
            return true;
        }
    }
    return false;
}

void PrintEntryTsv(const std::string& headword, const std::vector<std::string>& items) {
    std::string line = ToUtf8(headword) + '\t';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            line += ',';
        }
        line += ToUtf8(items[i]);
    }
    line = ForTerminal(line) + '\n';
    std::fputs(line.c_str(), stdout);
}

}  // namespace

int RunDump(int argc, char** argv) {
    bool json = false;
    std::string file;
    Inspection f;
    if (int status = kExitOk; !InspectCommandFile(argc, argv, &json, file, f, status)) {
        return status;
    }
    std::string error;
    if (!StartEngineHost(nullptr, error) || !OpenInSlot0(file, error)) {
        StopEngineHost();
        return Refuse(error);
    }
    bSearchDone = TRUE;
    // A count beyond the index table would only add empty entries, up to two thousand million
    // of them: the dump stops where the table ends, and says so.
    std::int32_t count = aSlots[0].header.count;
    const std::int64_t inFile = (static_cast<std::int64_t>(f.bytes.size()) - f.indexOffset) / 4;
    // The entries past the table's end would be reads past the end of the file.
    const bool countPastEnd = count > inFile;
    if (countPastEnd) {
        std::fprintf(stderr,
                     "lxdict dump: %s: the count says %d entries, the index table holds %lld\n",
                     file.c_str(), count, static_cast<long long>(inFile < 0 ? 0 : inFile));
        count = static_cast<std::int32_t>(inFile < 0 ? 0 : inFile);
    }
    bool unreadable = false;
    for (std::int32_t n = 0; n < count; ++n) {
        EntryRecord rec;
        SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_RESETCONTENT, 0, 0);
        ReadEntry(rec, n);
        AddHeadwordRow(rec, 0);
        ShowTranslations(0);
        const std::vector<std::string> items = ListRows(IDC_TRANSLATIONS);
        if (json) {
            PrintEntryJson(n, rec.text, items);
        } else {
            if (BreaksTsv(rec.text, items)) {
                std::fprintf(stderr,
                             "lxdict dump: %s: entry %d holds a tab or line end; its line will "
                             "not read back (--json keeps it)\n",
                             file.c_str(), n);
                unreadable = true;
            }
            PrintEntryTsv(rec.text, items);
        }
    }
    const bool cut = ReportReadPastEnd("dump", file) || countPastEnd;
    StopEngineHost();
    return !unreadable && !cut ? kExitOk : kExitProblems;
}

}  // namespace lxdict
