// The word-form interface: analysis in place on analysis files, generation (and the analyser
// compiler) through the lttoolbox module.
//
// lttoolbox, ICU and libxml2 are linked into a module of their own (lttoolbox_module.cpp),
// loaded only by generation and by the compiler, which run at build time: the program never
// loads it. The module is looked for beside the executable, in ../lib/lexaro from it (an
// installed lxdict), then by the executable's run path (the build tree). Here the stream format
// is written and parsed, with its escapes, and texts are turned between Windows-1252 and UTF-8.
//
// An analysis file is read in blocks on demand, through a small cache of its own: a look-up
// reads a few dozen blocks, and a map of the file would show far more of it as the process's
// memory (the system maps whole groups of cached pages). A file is opened once per process,
// however many transducers name it (found by its device and inode), and keeps the tokens of the
// texts it analysed last, so that dictionaries sharing an analyser share its work.
#include "morph/morph.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "morph/analysis.h"
#include "morph/companion.h"
#include "morph/contained.h"
#include "morph/module.h"
#include "platform/exchange/cp1252.h"
#include "platform/file/regular_file.h"
#include "platform/file/replace_file.h"

namespace lx::morph {

// An open file's blocks, read when first needed and kept in a cache of fixed size (each block
// in one place, by its number).
class BlockFile : public AnalysisBytes {
  public:
    static constexpr std::size_t kBlockSize = 1024;
    static constexpr std::size_t kBlocks = 512;  // 512 KB at most

    explicit BlockFile(int fd) : fd_(fd) { aBlockOf_.fill(kNoBlock); }
    ~BlockFile() override { ::close(fd_); }
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    bool Read(std::size_t offset, void* out, std::size_t n) override {
        auto* to = static_cast<unsigned char*>(out);
        while (n > 0) {
            const std::size_t block = offset / kBlockSize;
            const std::size_t within = offset % kBlockSize;
            const std::size_t slot = block % kBlocks;
            if (aBlockOf_[slot] != block && !Load(block, slot)) {
                return false;
            }
            const std::size_t count =
                std::min(n, aLength_[slot] - std::min(within, aLength_[slot]));
            if (count == 0) {
                return false;  // past the end the file has now
            }
            std::memcpy(to, data_.get() + slot * kBlockSize + within, count);
            to += count;
            offset += count;
            n -= count;
        }
        return true;
    }

  private:
    static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);
    bool Load(std::size_t block, std::size_t slot) {
        if (!data_) {
            // Left unset: only the blocks read become the process's memory.
            data_.reset(new unsigned char[kBlocks * kBlockSize]);
        }
        aBlockOf_[slot] = kNoBlock;
        std::size_t done = 0;
        while (done < kBlockSize) {
            const ssize_t got =
                ::pread(fd_, data_.get() + slot * kBlockSize + done, kBlockSize - done,
                        static_cast<off_t>(block * kBlockSize + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        aBlockOf_[slot] = block;
        aLength_[slot] = done;
        return true;
    }

    int fd_;
    std::unique_ptr<unsigned char[]> data_;  // the cached blocks, made at the first read
    std::array<std::size_t, kBlocks> aBlockOf_{};
    std::array<std::size_t, kBlocks> aLength_{};
};

// One analysis file, open, with the tokens of its recent texts.
struct AnalysisFile {
    std::unique_ptr<BlockFile> bytes;
    AnalysisView view;
    std::size_t nSize = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::mutex lock;  // the blocks and the tokens: the program's engine may have a thread
    std::unordered_map<std::string, std::vector<Token>> recent;
    std::size_t nRecentBytes = 0;  // their size, roughly
};

struct Transducer {
    void* handle = nullptr;  // the module's transducer (generation)
    Mode mode = Mode::Analysis;
    std::shared_ptr<AnalysisFile> analysis;  // analysis
};

namespace {

// The bytes of texts and tokens kept per analysis file; the cache starts again when they would
// pass this (a few hundred texts of real words).
constexpr std::size_t kRecentBytes = 128 * 1024;

std::size_t BytesOf(const std::string& text, const std::vector<Token>& tokens) {
    std::size_t n = text.size() + 64;
    for (const Token& t : tokens) {
        n += t.surface.size() + 32;
        for (const std::string& a : t.analyses) {
            n += a.size() + 32;
        }
    }
    return n;
}

// The analysis files mapped now, by device and inode.
struct OpenAnalyses {
    std::mutex lock;
    std::vector<std::weak_ptr<AnalysisFile>> files;
};
OpenAnalyses& Opened() {
    static auto* opened = new OpenAnalyses;  // left for the process's end to free
    return *opened;
}

// The file mapped already under this identity, if any; the caller holds the lock.
std::shared_ptr<AnalysisFile> FindOpened(OpenAnalyses& opened, const struct stat& info) {
    for (const std::weak_ptr<AnalysisFile>& weak : opened.files) {
        std::shared_ptr<AnalysisFile> known = weak.lock();
        if (known && known->device == info.st_dev && known->inode == info.st_ino &&
            known->nSize == static_cast<std::size_t>(info.st_size)) {
            return known;
        }
    }
    return nullptr;
}

// The analysis file at `path`, mapped once however often it is named.
std::shared_ptr<AnalysisFile> OpenAnalysisFile(const std::string& path) {
    OpenAnalyses& opened = Opened();
    std::lock_guard<std::mutex> hold(opened.lock);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (std::shared_ptr<AnalysisFile> known = FindOpened(opened, info)) {
            return known;
        }
    }
    // Only a regular file is read (a pipe would keep the program waiting), and the one
    // checked is the one read.
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return nullptr;
    }
    auto file = std::make_shared<AnalysisFile>();
    file->bytes = std::make_unique<BlockFile>(fd);
    if (fstat(fd, &info) != 0 || info.st_size <= 0) {
        return nullptr;
    }
    file->nSize = static_cast<std::size_t>(info.st_size);
    if (file->view.Open(*file->bytes, file->nSize) != AnalysisFault::None) {
        return nullptr;
    }
    file->device = info.st_dev;
    file->inode = info.st_ino;
    std::erase_if(opened.files, [](const auto& weak) { return weak.expired(); });
    opened.files.push_back(file);
    return file;
}

}  // namespace

std::vector<std::string> CompanionCandidates(const char* szName) {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    return {folder + szName, folder + "../lib/lexaro/" + szName, szName};
}

namespace {

// The module's functions; null when it cannot be loaded (then there are no transducers).
const module::Functions* Module() {
    static bool bTried = false;
    static const module::Functions* functions = nullptr;
    if (bTried) {
        return functions;
    }
    bTried = true;
    for (const std::string& candidate : CompanionCandidates(module::kFileName)) {
        // A relative candidate would be looked for in the current folder: only full paths and
        // the bare name (run path only) are tried.
        if (candidate[0] != '/' && candidate != module::kFileName) {
            continue;
        }
        void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            continue;
        }
        using Entry = const module::Functions* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(library, module::kEntryName));
        const module::Functions* f = entry != nullptr ? entry() : nullptr;
        if (f != nullptr && f->version == module::kVersion) {
            functions = f;
            break;  // kept loaded for the life of the process
        }
        ::dlclose(library);
    }
    return functions;
}

int PassModeOf(Mode mode) {
    switch (mode) {
        case Mode::Analysis:
            return module::kAnalysis;
        case Mode::Generation:
            return module::kGeneration;
        default:
            return module::kPostgeneration;
    }
}

// One pass of the transducer over `utf8Input`: what it wrote (UTF-8), or nothing on bad input.
std::optional<std::string> RunPass(Transducer& t, const std::string& utf8Input) {
    std::string out;
    if (!Module()->run(t.handle, utf8Input, out)) {
        return std::nullopt;
    }
    return out;
}

// Windows-1252 of a UTF-8 text that lttoolbox wrote, or nothing when it does not fit.
std::optional<std::string> ToCp1252(std::string_view utf8) {
    std::string out;
    if (!Utf8ToCp1252Strict(utf8, out)) {
        return std::nullopt;
    }
    return out;
}

// lttoolbox reads a transducer without checking for the end of the file, so a file that is not
// one could keep it busy for a long time: only files with its signature ("LTTB" and eight bytes
// of feature flags) and something after it are handed over. The position is left at the start.
bool HasTransducerHeader(FILE* file) {
    char header[13];
    std::size_t n = std::fread(header, 1, sizeof header, file);
    std::rewind(file);
    return n == sizeof header && std::string_view(header, 4) == "LTTB";
}

long MemoryFor(FILE* file) {
    struct stat st {};
    return ContainedMemoryFor(::fstat(::fileno(file), &st) == 0 ? static_cast<long>(st.st_size)
                                                                : 0);
}

// Whether lttoolbox reads the transducer from `file` and lives, tried in a contained process;
// the position is left at the start.
bool SurvivesLoading(FILE* file, int mode) {
    std::string answer;
    std::string why;
    const bool ok = RunContained([&](int) { return Module()->load(file, mode) != nullptr; },
                                 MemoryFor(file), 0, answer, why);
    std::rewind(file);  // the child read through the same open file
    return ok;
}

// Apertium's largest analysers compile to a few megabytes.
constexpr std::size_t kMaxCompiledBytes = std::size_t{256} << 20;

// The analysis file of the analyser in `file`, compiled in a contained process. The child
// answers a byte ('1' the file follows, '0' the reason follows).
bool CompileContained(FILE* file, std::string& bytes, std::string& error) {
    std::string answer;
    std::string why;
    const bool ok = RunContained(
        [&](int fd) {
            std::string compiled;
            std::string reason;
            const bool done = Module()->compileAnalysis(file, compiled, reason);
            const std::string message = (done ? "1" : "0") + (done ? compiled : reason);
            return lx::WriteAllTo(fd, message.data(), message.size()) && done;
        },
        MemoryFor(file), kMaxCompiledBytes + 1, answer, why);
    if (ok && answer.size() > 1 && answer[0] == '1') {
        bytes = answer.substr(1);
        return true;
    }
    error =
        !answer.empty() && answer[0] == '0' ? answer.substr(1) : "lttoolbox cannot read it: " + why;
    return false;
}

}  // namespace

void TransducerDeleter::operator()(Transducer* p) const {
    if (p != nullptr) {
        if (p->handle != nullptr) {
            Module()->free(p->handle);  // a handle exists only where the module was loaded
        }
        delete p;
    }
}

TransducerPtr LoadTransducer(const std::string& path, Mode mode) {
    if (mode == Mode::Analysis) {
        std::shared_ptr<AnalysisFile> file = OpenAnalysisFile(path);
        if (!file) {
            return nullptr;
        }
        TransducerPtr t(new Transducer);
        t->mode = mode;
        t->analysis = std::move(file);
        return t;
    }
    // Only a regular file is read, and lttoolbox reads the very file checked here.
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    void* handle = nullptr;
    if (HasTransducerHeader(file) && Module() != nullptr &&
        SurvivesLoading(file, PassModeOf(mode))) {
        handle = Module()->load(file, PassModeOf(mode));
    }
    std::fclose(file);
    if (handle == nullptr) {
        return nullptr;
    }
    TransducerPtr t(new Transducer);
    t->handle = handle;
    t->mode = mode;
    return t;
}

Transducer* Get(LazyTransducer& lazy) {
    if (!lazy.bTried) {
        lazy.bTried = true;
        if (!lazy.path.empty()) {
            lazy.loaded = LoadTransducer(lazy.path, lazy.mode);
        }
    }
    return lazy.loaded.get();
}

std::vector<Token> Analyse(Transducer& analyser, std::string_view cp1252Text) {
    if (analyser.mode != Mode::Analysis || !analyser.analysis) {
        return {};
    }
    AnalysisFile& file = *analyser.analysis;
    const std::string text(cp1252Text);
    std::lock_guard<std::mutex> hold(file.lock);
    auto it = file.recent.find(text);
    if (it != file.recent.end()) {
        return it->second;
    }
    // A file that makes the analysis exceed its bounds gives no analysis, as none would.
    std::vector<Token> tokens =
        AnalyseInPlace(file.view, cp1252Text).value_or(std::vector<Token>{});
    const std::size_t nBytes = BytesOf(text, tokens);
    if (file.nRecentBytes + nBytes > kRecentBytes) {
        file.recent.clear();
        file.nRecentBytes = 0;
    }
    if (nBytes <= kRecentBytes) {
        file.recent.emplace(text, tokens);
        file.nRecentBytes += nBytes;
    }
    return tokens;
}

bool CompileAnalyser(const std::string& binPath, const std::string& outPath, std::string& error) {
    const int fd = OpenRegularFile(binPath, O_RDONLY);
    FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        error = "cannot open it";
        return false;
    }
    std::string bytes;
    if (!HasTransducerHeader(file)) {
        error = "not an lttoolbox transducer (no LTTB signature)";
    } else if (Module() == nullptr) {
        error = std::string("the lttoolbox module (") + module::kFileName + ") cannot be loaded";
    } else {
        CompileContained(file, bytes, error);
    }
    std::fclose(file);
    if (bytes.empty()) {
        return false;
    }
    FileReplacement out;
    const bool ok = out.Begin(outPath) && out.Commit([&](int outFd) {
        return lx::WriteAllTo(outFd, bytes.data(), bytes.size());
    });
    if (!ok) {
        error = std::string("cannot write ") + outPath + ": " + std::strerror(errno);
    }
    return ok;
}

std::string LemmaOf(std::string_view analysis) {
    std::string_view first = analysis.substr(0, analysis.find('+'));
    std::size_t hash = first.find('#');
    std::string_view tail = hash == std::string_view::npos ? "" : first.substr(hash + 1);
    std::string_view head = first.substr(0, hash);
    std::string lemma(head.substr(0, head.find('<')));
    lemma.append(tail.substr(0, tail.find('<')));
    return lemma;
}

namespace {

void AddOnce(std::vector<std::string>& lemmas, std::string lemma) {
    for (const std::string& l : lemmas) {
        if (l == lemma) {
            return;
        }
    }
    if (!lemma.empty()) {
        lemmas.push_back(std::move(lemma));
    }
}

// Whether a token is a word rather than punctuation: it holds a digit or a letter of
// Windows-1252 (ASCII, the accented letters from 0xC0, and the few letters of 0x80 to 0x9F).
bool HasLetterOrDigit(std::string_view cp1252) {
    constexpr std::string_view kUpperHalfLetters = "\x83\x8A\x8C\x8E\x9A\x9C\x9E\x9F";
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x80 && std::isalnum(b) != 0) || (b >= 0xC0 && b != 0xD7 && b != 0xF7) ||
            kUpperHalfLetters.find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Several words (punctuation aside): each one's first lemma, joined by spaces, as the lemma of
// a multiword headword (`musua eman` -> `musu eman`); empty unless every word has one.
std::string JoinedLemma(const std::vector<Token>& tokens) {
    std::string joined;
    int nWords = 0;
    for (const Token& token : tokens) {
        if (!HasLetterOrDigit(token.surface)) {
            continue;
        }
        if (token.analyses.empty()) {
            return "";
        }
        if (nWords++ != 0) {
            joined += ' ';
        }
        joined += LemmaOf(token.analyses[0]);
    }
    return nWords > 1 ? joined : "";
}

// The last part of one hyphenated word (no blank in it), or nothing: the head of a compound,
// which is its last part (`fitxategi-izena`, `datu-basearen`).
std::string_view LastPart(std::string_view cp1252Text) {
    const std::size_t hyphen = cp1252Text.rfind('-');
    if (hyphen == std::string_view::npos || cp1252Text.find(' ') != std::string_view::npos) {
        return {};
    }
    const std::string_view last = cp1252Text.substr(hyphen + 1);
    return HasLetterOrDigit(last) ? last : std::string_view{};
}

}  // namespace

std::vector<std::string> Lemmas(Transducer& analyser, std::string_view cp1252Text) {
    std::vector<std::string> lemmas;
    std::vector<Token> tokens = Analyse(analyser, cp1252Text);
    if (!tokens.empty()) {
        AddOnce(lemmas, JoinedLemma(tokens));
        for (const std::string& analysis : tokens[0].analyses) {
            AddOnce(lemmas, LemmaOf(analysis));
        }
    }
    // After the word's own lemmas, a hyphenated word's last part: as it is, then its lemmas.
    const std::string_view last = LastPart(cp1252Text);
    if (!last.empty()) {
        AddOnce(lemmas, std::string(last));
        for (std::string& lemma : Lemmas(analyser, last)) {
            AddOnce(lemmas, std::move(lemma));
        }
    }
    return lemmas;
}

std::optional<std::string> Generate(Transducer& generator, Transducer* postgenerator,
                                    std::string_view cp1252LemmaAndTags) {
    if (generator.mode != Mode::Generation) {
        return std::nullopt;
    }
    std::string unit(1, '^');
    unit += Cp1252ToUtf8(cp1252LemmaAndTags);
    unit += '$';
    std::optional<std::string> out = RunPass(generator, unit);
    // The generator marks a form it does not know with '#' (or '@' for an unknown lemma).
    if (!out || out->empty() || (*out)[0] == '#' || (*out)[0] == '@') {
        return std::nullopt;
    }
    if (postgenerator != nullptr && postgenerator->mode == Mode::Postgeneration) {
        out = RunPass(*postgenerator, *out);
        if (!out) {
            return std::nullopt;
        }
    }
    std::string plain;
    for (std::size_t i = 0; i < out->size(); ++i) {
        if ((*out)[i] == '\\' && i + 1 < out->size()) {
            ++i;
        }
        plain += (*out)[i];
    }
    return ToCp1252(plain);
}

}  // namespace lx::morph
