// lttoolbox's FSTProcessor behind the small interface of morph.h.
//
// FSTProcessor reads and writes Apertium's stream format (`^surface/analysis/analysis$`) on C
// streams, so each call feeds it one escaped text from memory and reads its output back from a
// memory stream. Output is parsed here, in one place, with its backslash escapes.
#include "morph/morph.h"

#include <lttoolbox/fst_processor.h>
#include <lttoolbox/input_file.h>
#include <unicode/ustdio.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/cp1252.h"

namespace lx::morph {

struct Transducer {
    FSTProcessor fst;
    Mode mode = Mode::Analysis;
};

void TransducerDeleter::operator()(Transducer* p) const {
    delete p;
}

namespace {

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

bool PrepareForMode(Transducer& t) {
    switch (t.mode) {
        case Mode::Analysis:
            t.fst.initAnalysis();
            // Lemmas in the dictionary's own case: `Etxean` and `ETXEAN` give `etxe`.
            t.fst.setDictionaryCaseMode(true);
            break;
        case Mode::Generation:
            t.fst.initGeneration();
            break;
        case Mode::Postgeneration:
            t.fst.initPostgeneration();
            break;
    }
    return t.fst.valid();
}

// Runs one pass of the transducer over `utf8Input` and returns what it wrote (UTF-8).
// lttoolbox reports bad input by throwing; that counts as "no result".
std::optional<std::string> RunPass(Transducer& t, std::string utf8Input) {
    // Ended by a line end: an input that ends inside a word leaves the processor's look-ahead
    // buffer holding that word, and the next call would read it again.
    utf8Input += '\n';
    FILE* in = fmemopen(utf8Input.data(), utf8Input.size(), "rb");
    if (in == nullptr) {
        return std::nullopt;
    }
    InputFile input;
    input.wrap(in);  // owned by `input` from here
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) {
        return std::nullopt;
    }
    UFILE* uout = u_finit(out, nullptr, "UTF-8");
    bool ok = uout != nullptr;
    try {
        if (ok && t.mode == Mode::Analysis) {
            t.fst.analysis(input, uout);
        } else if (ok && t.mode == Mode::Generation) {
            t.fst.generation(input, uout, gm_unknown);
        } else if (ok) {
            t.fst.postgeneration(input, uout);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (uout != nullptr) {
        u_fclose(uout);  // flushes; the FILE stays ours
    }
    fclose(out);
    std::string text(buffer, size);
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    std::free(buffer);
    if (!ok) {
        return std::nullopt;
    }
    return text;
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

TransducerPtr LoadTransducer(const std::string& path, Mode mode) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    if (!HasTransducerHeader(file)) {
        std::fclose(file);
        return nullptr;
    }
    TransducerPtr t(new Transducer);
    t->mode = mode;
    bool ok = true;
    try {
        t->fst.load(file);
        ok = PrepareForMode(*t);
    } catch (const std::exception&) {
        ok = false;
    }
    std::fclose(file);
    return ok ? std::move(t) : nullptr;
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

std::vector<std::string> Lemmas(Transducer& analyser, std::string_view cp1252Text) {
    std::vector<std::string> lemmas;
    std::vector<Token> tokens = Analyse(analyser, cp1252Text);
    if (tokens.empty()) {
        return lemmas;
    }
    for (const std::string& analysis : tokens[0].analyses) {
        std::string lemma = LemmaOf(analysis);
        bool seen = false;
        for (const std::string& l : lemmas) {
            seen = seen || l == lemma;
        }
        if (!lemma.empty() && !seen) {
            lemmas.push_back(std::move(lemma));
        }
    }
    return lemmas;
}

std::optional<std::string> Generate(Transducer& generator, Transducer* postgenerator,
                                    std::string_view cp1252LemmaAndTags) {
    if (generator.mode != Mode::Generation) {
        return std::nullopt;
    }
    std::string unit = "^";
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
