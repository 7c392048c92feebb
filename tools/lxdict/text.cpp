// The text helpers every subcommand shares: the program's text as UTF-8, JSON strings, and
// what may be shown on a terminal.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/exchange/cp1252.h"
#include "tools/lxdict/cli.h"

namespace lxdict {

std::string ToUtf8(const std::string& cp1252) {
    return lx::Cp1252ToUtf8(cp1252);
}

namespace {

std::string EscapedControls(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        char esc[8];
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            std::snprintf(esc, sizeof esc, "\\u%04X", next);
            out += esc;
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

std::string ForTerminal(const std::string& utf8) {
    static const bool bTerminal = ::isatty(STDOUT_FILENO) != 0;
    return bTerminal ? EscapedControls(utf8) : utf8;
}

std::string ForErrorTerminal(const std::string& utf8) {
    static const bool bTerminal = ::isatty(STDERR_FILENO) != 0;
    return bTerminal ? EscapedControls(utf8) : utf8;
}

namespace {

// Well-formed UTF-8 as a JSON string's contents: quote, backslash and control characters
// escaped.
void AppendJsonEscaped(std::string_view utf8, std::string& out) {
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
}

}  // namespace

std::string JsonString(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out.push_back('"');
    // JSON is UTF-8 text: each byte that is no part of a character (a word typed in another
    // encoding, a file name) becomes U+FFFD, the replacement character.
    std::string_view rest = utf8;
    for (std::size_t bad; (bad = lx::FirstMalformedUtf8(rest)) != std::string_view::npos;) {
        AppendJsonEscaped(rest.substr(0, bad), out);
        out += "\xEF\xBF\xBD";
        rest.remove_prefix(bad + 1);
    }
    AppendJsonEscaped(rest, out);
    out.push_back('"');
    return out;
}

}  // namespace lxdict
