// `lxdict build`: sources in, one dictionary file out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "platform/exchange/cp1252.h"
#include "platform/file/replace_file.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/dictfile.h"
#include "tools/lxdict/formats.h"
#include "tools/lxdict/options.h"
#include "tools/lxdict/ranking.h"
#include "tools/lxdict/readers.h"
#include "tools/lxdict/sources.h"

namespace lxdict {
namespace {

struct BuildOptions {
    bool coded = false;
    bool digraph = false;
    bool invert = false;
    bool strict = false;        // the TSV warnings refuse the build
    std::string generator;      // --from apertium: the right side's *.autogen.bin
    std::string postgenerator;  // and its *.autopgen.bin
    std::string order;          // --from apertium: weights that order the translations
    // --from apertium: the parts of speech whose pairs are kept; empty: all
    std::vector<std::string> partsOfSpeech;
    // --from apertium: TSV entries merged after the last input's, in the order given: --extra,
    // --extra-new (headwords not there yet only), --extra-existing (headwords there only)
    std::vector<std::pair<ExtraHeadwords, std::string>> extras;
    const SourceFormat* format = FindSourceFormat("tsv");  // --from
    std::string output;
    std::vector<std::string> inputs;
};

enum BuildOption {
    kCoded = kLongOnly,
    kInvert,
    kStrict,
    kCollation,
    kFrom,
    kGenerator,
    kPostgenerator,
    kOrder,
    kPartOfSpeech,
    kExtra,
    kExtraNew,
    kExtraExisting
};

// One option's value into the options; false with the problem for a value it refuses.
bool TakeBuildOption(BuildOptions& o, int id, const std::string& value, std::string& problem) {
    switch (id) {
        case kCoded:
            o.coded = true;
            return true;
        case kInvert:
            o.invert = true;
            return true;
        case kStrict:
            o.strict = true;
            return true;
        case kCollation:
            o.digraph = value == "digraph";
            problem = "--collation takes simple or digraph";
            return value == "simple" || value == "digraph";
        case kFrom:
            o.format = FindSourceFormat(value);
            problem = "--from takes " + SourceFormatNames();
            return o.format != nullptr;
        case kGenerator:
            o.generator = value;
            return true;
        case kPostgenerator:
            o.postgenerator = value;
            return true;
        case kOrder:
            o.order = value;
            return true;
        case kPartOfSpeech:
            o.partsOfSpeech.clear();
            for (std::size_t start = 0; start <= value.size();) {
                const std::size_t end = std::min(value.find(',', start), value.size());
                o.partsOfSpeech.push_back(value.substr(start, end - start));
                start = end + 1;
            }
            problem = "--part-of-speech takes tags separated by commas (n,vblex)";
            return std::find(o.partsOfSpeech.begin(), o.partsOfSpeech.end(), "") ==
                   o.partsOfSpeech.end();
        case kExtra:
        case kExtraNew:
        case kExtraExisting:
            o.extras.emplace_back(id == kExtra      ? ExtraHeadwords::All
                                  : id == kExtraNew ? ExtraHeadwords::New
                                                    : ExtraHeadwords::Existing,
                                  value);
            return true;
        default:  // 'o'
            o.output = value;
            return true;
    }
}

// The options and inputs that the chosen format takes.
bool FitsTheFormat(const BuildOptions& o, std::string& problem) {
    const SourceFormat& f = *o.format;
    if (!f.bStandardInput && std::find(o.inputs.begin(), o.inputs.end(), "-") != o.inputs.end()) {
        const std::string takers =
            SourceFormatNamesWhere([](const SourceFormat& g) { return g.bStandardInput; }, " and ");
        problem = "--from " + std::string(f.name) +
                  " reads a database's files by name: - (standard input) is for " + takers +
                  " sources";
        return false;
    }
    for (const auto& [used, option] :
         {std::pair{o.invert, "--invert"}, std::pair{!o.generator.empty(), "--generator"},
          std::pair{!o.order.empty(), "--order"}, std::pair{!o.extras.empty(), "--extra"},
          std::pair{!o.partsOfSpeech.empty(), "--part-of-speech"}}) {
        const std::string word = std::string(" ") + option + " ";  // a binding is no capture
        auto takes = [&word](const SourceFormat& g) {
            return (std::string(" ") + g.options + " ").find(word) != std::string::npos;
        };
        if (used && !takes(f)) {
            const std::string formats = SourceFormatNamesWhere(takes, " or ");
            problem = std::string(option) + " goes with --from " + formats;
            return false;
        }
    }
    return true;
}

// The options and inputs, checked together; false with a problem for the usage message.
bool CheckBuildOptions(const BuildOptions& o, std::string& problem) {
    if (o.output.empty() || o.inputs.empty()) {
        problem = "-o OUT and at least one INPUT are needed";
        return false;
    }
    if (o.output == "-") {
        problem =
            "-o takes a file: a dictionary is not written to standard output (./- names a "
            "file called -)";
        return false;
    }
    if (!o.postgenerator.empty() && o.generator.empty()) {
        problem = "--postgenerator goes with --generator";
        return false;
    }
    return FitsTheFormat(o, problem);
}

std::string Where(const SourceEntry& e) {
    std::ostringstream s;
    s << e.file << ':' << e.line << ": ";
    return s.str();
}

// The entry in the program's text, or false with the reason (naming file and line).
bool ConvertEntry(const SourceEntry& src, bool coded, Entry& out, std::string& error) {
    if (!lx::Utf8ToCp1252Strict(src.headword, out.headword)) {
        error = Where(src) + "headword " + CharsetProblem(src.headword);
        return false;
    }
    const std::size_t limit = coded ? kMaxCodedHeadword : kMaxPlainHeadword;
    if (out.headword.empty()) {
        error = Where(src) + "empty headword";
        return false;
    }
    if (out.headword.size() > limit) {
        error = Where(src) + "headword of " + std::to_string(out.headword.size()) +
                " characters, over the reader's limit of " + std::to_string(limit);
        return false;
    }
    if (out.headword.find_first_of(std::string("\0\n", 2)) != std::string::npos) {
        error = Where(src) + "headword holds a NUL or line feed";
        return false;
    }
    if (src.items.size() > kMaxItemCount) {
        error = Where(src) + std::to_string(src.items.size()) +
                " translations, more than the reader's 100";
        return false;
    }
    out.items.clear();
    for (std::size_t i = 0; i < src.items.size(); ++i) {
        std::string item;
        const std::string which = "translation " + std::to_string(i + 1);
        if (!lx::Utf8ToCp1252Strict(src.items[i], item)) {
            error = Where(src) + which + " " + CharsetProblem(src.items[i]);
            return false;
        }
        if (item.size() > kMaxItemChars) {
            error = Where(src) + which + " has " + std::to_string(item.size()) +
                    " characters; the reader ends the list at 80";
            return false;
        }
        if (item.find_first_of(std::string("\0\n,", 3)) != std::string::npos) {
            error = Where(src) + which + " holds a NUL, line feed or comma";
            return false;
        }
        out.items.push_back(std::move(item));
    }
    if (out.items.empty()) {
        out.items.emplace_back();
    }
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A pipe given by name (such as a shell's <(...)) is refused like any file that is not a
// regular one; the refusal says how to pipe a source in instead.
bool NamedPipe(const std::string& path) {
    struct stat st {};
    return path != "-" && ::stat(path.c_str(), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// Every file the build reads, for the check that the output is none of them.
std::vector<std::string> FilesRead(const BuildOptions& o) {
    std::vector<std::string> files;
    for (const std::string& in : o.inputs) {
        for (std::string& f : o.format->files(in)) {
            files.push_back(std::move(f));
        }
    }
    if (!o.order.empty()) {
        files.push_back(o.order);
    }
    for (const auto& extra : o.extras) {
        files.push_back(extra.second);
    }
    return files;
}

// The total size of the inputs: room for the packed text, which is never longer.
std::size_t InputBytes(const BuildOptions& o) {
    std::size_t n = 0;
    for (const std::string& in : o.inputs) {
        struct stat st {};
        if (::stat(in.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            n += static_cast<std::size_t>(st.st_size);
        }
    }
    return n;
}

// Where each entry came from, for warnings given after the sort: 4 bytes an entry.
struct Origins {
    std::vector<std::uint32_t> lines;                          // by input number
    std::vector<std::pair<std::uint32_t, std::string>> files;  // first input number, file
    std::string Of(std::uint32_t n) const {
        auto f = files.begin();
        while (f + 1 != files.end() && (f + 1)->first <= n) {
            ++f;
        }
        return f->second + ':' + std::to_string(lines[n]);
    }
};

// The entries of the second sources after the bilingual data's, counted on standard error.
ReadResult MergeExtra(const BuildOptions& o, std::vector<SourceEntry>& entries) {
    TranslationWeights weights;
    if (!o.order.empty()) {
        ReadResult r = ReadTranslationWeights(o.order, weights);
        if (!r.ok) {
            return r;
        }
    }
    ExtraOptions options;
    options.maxItems = kMaxItemCount;
    options.weights = o.order.empty() ? nullptr : &weights;
    options.invert = o.invert;
    for (const auto& [which, path] : o.extras) {
        options.which = which;
        ExtraStats stats;
        ReadResult r = MergeExtraEntries(path, options, entries, stats);
        if (!r.ok) {
            return r;
        }
        std::fprintf(stderr,
                     "lxdict: %s: %zu new headwords, %zu translations added to headwords, %zu "
                     "already there, %zu headwords not taken as asked\n",
                     path.c_str(), stats.nNewHeadwords, stats.nAddedToExisting, stats.nAlreadyThere,
                     stats.nHeadwordsLeft);
    }
    return {true, {}};
}

// Reads every input, each entry converted and packed as it comes, so that no entry is held
// twice.
bool ReadSources(const BuildOptions& o, PackedEntries& packed, Origins& origins,
                 TsvWarnings& warnings, std::string& error) {
    packed.Reserve(o.format->bWithinInput ? InputBytes(o) : 0, 0);
    std::size_t nExpected = 0;  // the text that the readers have said is coming
    Entry entry;
    auto add = [&](SourceEntry& src, std::string& why) {
        if (!ConvertEntry(src, o.coded, entry, why)) {
            return false;
        }
        packed.Add(entry);
        origins.lines.push_back(static_cast<std::uint32_t>(src.line));
        return true;
    };
    for (const std::string& in : o.inputs) {
        origins.files.emplace_back(static_cast<std::uint32_t>(origins.lines.size()), in);
        // each input's text comes on top of the inputs' before it
        SourceRead how{{o.invert, o.generator, o.postgenerator, o.order, o.partsOfSpeech},
                       &warnings,
                       [&](std::size_t n) {
                           nExpected += n;
                           packed.Reserve(nExpected, 0);
                       },
                       nullptr};
        if (&in == &o.inputs.back() && !o.extras.empty()) {
            how.merge = [&o](std::vector<SourceEntry>& entries) { return MergeExtra(o, entries); };
        }
        const ReadResult r = o.format->read(in, how, add);
        if (!r.ok) {
            error = r.error + (o.format->bStandardInput && NamedPipe(in)
                                   ? " (give - to read standard input)"
                                   : "");
            return false;
        }
    }
    return true;
}

// A headword given twice in TSV sources, each repeat named with the first one's place. Sorted,
// equal headwords lie within one run of entries that compare equal, in their input order.
void WarnOfRepeatedHeadwords(const PackedEntries& sorted, bool digraph, const Origins& origins,
                             std::vector<std::string>& messages) {
    auto compare = digraph ? CompareDigraph : CompareSimple;
    std::vector<std::pair<std::uint32_t, std::string>> found;  // by input number, for order
    for (std::size_t start = 0, end; start < sorted.Count(); start = end) {
        for (end = start + 1;
             end < sorted.Count() && compare(sorted.Headword(start), sorted.Headword(end)) == 0;
             ++end) {
        }
        std::unordered_map<std::string_view, std::uint32_t> first;  // in this run
        for (std::size_t i = start; i < end && end - start > 1; ++i) {
            const auto [at, added] = first.emplace(sorted.Headword(i), sorted.InputNumber(i));
            if (!added) {
                const std::uint32_t n = sorted.InputNumber(i);
                found.emplace_back(n, origins.Of(n) + ": the headword \"" +
                                          lx::Cp1252ToUtf8(sorted.Headword(i)) + "\" is also at " +
                                          origins.Of(at->second));
            }
        }
    }
    std::sort(found.begin(), found.end());
    for (auto& f : found) {
        messages.push_back(std::move(f.second));
    }
}

// The TSV warnings on standard error; with --strict they refuse the build.
bool ReportWarnings(const std::vector<std::string>& messages, bool strict, std::string& error) {
    for (const std::string& m : messages) {
        std::fprintf(stderr, "lxdict build: %s%s\n", strict ? "" : "warning: ", m.c_str());
    }
    if (strict && !messages.empty()) {
        error = "refused with --strict: " + std::to_string(messages.size()) + " problem" +
                (messages.size() == 1 ? "" : "s") + " in the input";
        return false;
    }
    return true;
}

bool WriteToFd(void* context, const char* data, std::size_t size, std::string& error) {
    if (!lx::WriteAllTo(*static_cast<int*>(context), data, size)) {
        error = std::string("write failed: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// The output replaced whole, as every file the layer writes: a failed write leaves any old
// file as it was, a link stays a link, the mode stays, and only a regular file is replaced.
bool WriteFileAtomically(const std::string& path, const PackedEntries& entries,
                         const BuildOptions& o, std::string& error) {
    lx::FileReplacement replacement;
    if (!replacement.Begin(path)) {
        error =
            path + (errno == EINVAL ? ": not a regular file; it is left as it is"
                                    : ": cannot be replaced: " + std::string(std::strerror(errno)));
        return false;
    }
    std::string why;
    bool bRefused = false;
    const bool ok = replacement.Commit([&](int fd) {
        if (WriteDictionary(entries, o.coded, o.digraph, WriteToFd, &fd, why)) {
            return true;
        }
        bRefused = why.rfind("write failed", 0) != 0;
        return false;
    });
    if (ok) {
        return true;
    }
    // A refusal of the entries names no file; a failed write names the output.
    if (bRefused) {
        error = why;
    } else {
        error = path + ": " +
                (why.empty() ? "write failed: " + std::string(std::strerror(errno)) : why);
    }
    return false;
}

int BuildFailed(const std::string& error) {
    std::fprintf(stderr, "lxdict build: %s\n", error.c_str());
    return kExitProblems;
}

}  // namespace

int RunBuild(int argc, char** argv) {
    BuildOptions o;
    int status = kExitOk;
    const bool go = ParseCommandLine(
        argc, argv,
        {{"coded", kCoded, false},
         {"invert", kInvert, false},
         {"strict", kStrict, false},
         {"collation", kCollation, true},
         {"from", kFrom, true},
         {"generator", kGenerator, true},
         {"postgenerator", kPostgenerator, true},
         {"order", kOrder, true},
         {"part-of-speech", kPartOfSpeech, true},
         {"extra", kExtra, true},
         {"extra-new", kExtraNew, true},
         {"extra-existing", kExtraExisting, true},
         {"output", 'o', true}},
        [&o](int id, const std::string& value, std::string& problem) {
            return TakeBuildOption(o, id, value, problem);
        },
        o.inputs, status);
    if (!go) {
        return status;
    }
    if (std::string problem; !CheckBuildOptions(o, problem)) {
        // argv[0] is the command's name: as a literal, the compiler would keep its first four
        // letters as one number, which Debian's spelling check takes for a misspelt word.
        return UsageError(problem, argv[0]);
    }
    for (const std::string& in : FilesRead(o)) {
        if (!in.empty() && SameFile(in, o.output)) {
            return BuildFailed(o.output + ": is also an input; refusing to write over it");
        }
    }
    PackedEntries entries;
    Origins origins;
    TsvWarnings warnings;
    std::string error;
    if (!ReadSources(o, entries, origins, warnings, error)) {
        return BuildFailed(error);
    }
    if (entries.Count() == 0) {
        return BuildFailed("no entries in the input; the program refuses an empty dictionary");
    }
    entries.Sort(o.digraph);
    if (o.format->bRepeatWarnings) {
        WarnOfRepeatedHeadwords(entries, o.digraph, origins, warnings.messages);
    }
    if (!ReportWarnings(warnings.messages, o.strict, error)) {
        return BuildFailed(error);
    }
    if (!WriteFileAtomically(o.output, entries, o, error)) {
        return BuildFailed(error);
    }
    return kExitOk;
}

}  // namespace lxdict
