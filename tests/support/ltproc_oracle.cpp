/*
 * Gets reference analyses by running lt-proc once over all the lines. Each line is turned into
 * UTF-8, escaped and sent on standard input; each line of output is split into units, and these
 * become tokens in Windows-1252. Lines are matched to results by position alone, so a text must
 * not contain a line break.
 */
#include "tests/support/ltproc_oracle.h"

#include <unistd.h>

#include <string_view>

#include "platform/exchange/cp1252.h"
#include "tests/support/run_program.h"

namespace lxtest {
namespace {

// The characters that the stream format reserves; a text holding one is given escaped.
constexpr std::string_view kReserved = "^$/<>@\\[]{}*";

std::string Escaped(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        // Going byte by byte is enough in UTF-8, since the reserved characters are ASCII and never
        // occur inside a longer sequence. For example a/b becomes a\/b.
        if (kReserved.find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// The stream format's lexical units of one line: for each `^...$`, its `/`-separated fields
// with escapes removed. Text between units (blanks) is skipped.
std::vector<std::vector<std::string>> Units(std::string_view text) {
    std::vector<std::vector<std::string>> units;
    bool inUnit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escaped character is taken as text, so \/ does not split a field. Outside a unit,
        // both the backslash and its character are skipped.
        if (c == '\\' && i + 1 < text.size()) {
            if (inUnit) {
                units.back().back() += text[i + 1];
            }
            ++i;
        } else if (!inUnit && c == '^') {
            inUnit = true;
            // A unit starts with one empty field, so back() and fields[0] are valid even for ^$.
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

std::vector<lx::morph::Token> TokensOf(std::string_view line) {
    std::vector<lx::morph::Token> tokens;
    for (const std::vector<std::string>& fields : Units(line)) {
        lx::morph::Token token;
        token.surface = lx::Utf8ToCp1252(fields[0]);
        for (std::size_t i = 1; i < fields.size(); ++i) {
            std::string analysis;
            // Fields after the first are analyses. One that starts with * marks an unknown word,
            // whose token thus ends with no analyses.
            if (lx::Utf8ToCp1252Strict(fields[i], analysis) && !analysis.empty() &&
                analysis[0] != '*') {
                token.analyses.push_back(analysis);
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace

std::string LtProcPath() {
    for (const char* path : {"/usr/bin/lt-proc", "/usr/local/bin/lt-proc"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return "";
}

std::optional<std::vector<std::vector<lx::morph::Token>>> LtProcTokens(
    const std::string& binPath, const std::vector<std::string>& lines,
    const std::string& scratchDir) {
    const std::string ltProc = LtProcPath();
    if (ltProc.empty()) {
        return std::nullopt;
    }
    std::string input;
    for (const std::string& line : lines) {
        input += Escaped(lx::Cp1252ToUtf8(line)) + "\n";
    }
    const ProgramRun run = RunProgram({ltProc, "-a", "-w", binPath}, scratchDir, input);
    // This covers a failed start too, which RunProgram reports as -1.
    if (run.status != 0) {
        return std::nullopt;
    }
    std::vector<std::vector<lx::morph::Token>> out;
    std::size_t start = 0;
    // Counts the input lines, not the output's, so the result has one element for each line; where
    // output runs out, the element is empty.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t end = run.out.find('\n', start);
        const std::string_view line =
            std::string_view(run.out).substr(start, end == std::string::npos ? end : end - start);
        out.push_back(TokensOf(line));
        // Stopping at the size, not beyond it, keeps the next substr from throwing.
        start = end == std::string::npos ? run.out.size() : end + 1;
    }
    return out;
}

std::string FormatTokens(const std::vector<lx::morph::Token>& tokens) {
    std::string out;
    for (const lx::morph::Token& token : tokens) {
        out += (out.empty() ? "" : " ") + token.surface;
        for (const std::string& a : token.analyses) {
            out += "/" + a;
        }
    }
    return out;
}

}  // namespace lxtest
