// The word-form interface over the lttoolbox module.
//
// lttoolbox, ICU and libxml2 are linked into a module of their own (lttoolbox_module.cpp),
// loaded at the first transducer a program asks for: a program that never needs one neither
// maps those libraries nor pays for their start-up. The module is looked for beside the
// executable, in ../lib/lexaro from it (an installed lxdict), then by the executable's run path
// (the build tree). Here the stream format is written and parsed, with its escapes, and texts
// are turned between Windows-1252 and UTF-8.
#include "morph/morph.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>

#include "morph/module.h"
#include "platform/cp1252.h"
#include "platform/regular_file.h"

namespace lx::morph {

struct Transducer {
    void* handle = nullptr;  // the module's transducer
    Mode mode = Mode::Analysis;
};

namespace {

// The module's functions; null when it cannot be loaded (then there are no transducers).
const module::Functions* Module() {
    static bool bTried = false;
    static const module::Functions* functions = nullptr;
    if (bTried) {
        return functions;
    }
    bTried = true;
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    const std::string candidates[] = {folder + module::kFileName,
                                      folder + "../lib/lexaro/" + module::kFileName,
                                      module::kFileName};
    for (const std::string& candidate : candidates) {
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

// The characters that the stream format reserves; a word holding one is given escaped.
constexpr std::string_view kReserved = "^$/<>@\\[]{}*";

std::string EscapeForStream(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 4);
    for (char c : utf8) {
        if (kReserved.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// One pass of the transducer over `utf8Input`: what it wrote (UTF-8), or nothing on bad input.
std::optional<std::string> RunPass(Transducer& t, const std::string& utf8Input) {
    std::string out;
    if (!Module()->run(t.handle, utf8Input, out)) {
        return std::nullopt;
    }
    return out;
}

// Reads the stream format's lexical units: for each `^...$`, its `/`-separated fields with
// escapes removed. Text between units (blanks) is skipped.
std::vector<std::vector<std::string>> ParseUnits(std::string_view text) {
    std::vector<std::vector<std::string>> units;
    bool inUnit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            if (inUnit) {
                units.back().back() += text[i + 1];
            }
            ++i;
        } else if (!inUnit && c == '^') {
            inUnit = true;
            units.push_back({std::string()});
        } else if (inUnit && c == '$') {
            inUnit = false;
        } else if (inUnit && c == '/') {
            units.back().push_back(std::string());
        } else if (inUnit) {
            units.back().back() += c;
        }
    }
    return units;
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

}  // namespace

void TransducerDeleter::operator()(Transducer* p) const {
    if (p != nullptr) {
        Module()->free(p->handle);  // a transducer exists only where the module was loaded
        delete p;
    }
}

TransducerPtr LoadTransducer(const std::string& path, Mode mode) {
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
    if (HasTransducerHeader(file) && Module() != nullptr) {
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
    std::vector<Token> tokens;
    if (analyser.mode != Mode::Analysis) {
        return tokens;
    }
    std::optional<std::string> out = RunPass(analyser, EscapeForStream(Cp1252ToUtf8(cp1252Text)));
    if (!out) {
        return tokens;
    }
    for (const std::vector<std::string>& fields : ParseUnits(*out)) {
        Token token;
        token.surface = Utf8ToCp1252(fields[0]);
        for (std::size_t i = 1; i < fields.size(); ++i) {
            std::optional<std::string> analysis = ToCp1252(fields[i]);
            // `*word` is lttoolbox's mark of an unknown word, not an analysis.
            if (analysis && !analysis->empty() && (*analysis)[0] != '*') {
                token.analyses.push_back(std::move(*analysis));
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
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

}  // namespace

std::vector<std::string> Lemmas(Transducer& analyser, std::string_view cp1252Text) {
    std::vector<std::string> lemmas;
    std::vector<Token> tokens = Analyse(analyser, cp1252Text);
    if (tokens.empty()) {
        return lemmas;
    }
    AddOnce(lemmas, JoinedLemma(tokens));
    for (const std::string& analysis : tokens[0].analyses) {
        AddOnce(lemmas, LemmaOf(analysis));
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
