#include "resources/rc/lexer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/exchange/cp1252.h"

namespace lxrc {
namespace {

constexpr int kMaxIncludeDepth = 16;
constexpr std::int64_t kMaxNumber = 0xFFFFFFFFLL;

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads the characters of one file into tokens; directives are handed back as whole lines.
class Scanner {
  public:
    Scanner(std::string_view text, std::string file, int line = 1)
        : text_(text), file_(std::move(file)), line_(line) {
        // Editors may open a UTF-8 file with a byte order mark; it is no part of the script.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
        }
    }

    // Skips blanks and comments; reports whether a new line began on the way.
    bool SkipSpace(bool& newLine, std::string& error) {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_, ++pos_, newLine = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n') {
                    ++pos_;
                }
            } else if (text_.substr(pos_, 2) == "/*") {
                const int startLine = line_;
                const std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    error = Place(startLine) + ": unterminated comment";
                    return false;
                }
                for (std::size_t i = pos_; i < end; ++i) {
                    line_ += text_[i] == '\n';
                }
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return text_[pos_]; }
    int Line() const { return line_; }
    const std::string& File() const { return file_; }
    std::string Place(int line) const { return file_ + ":" + std::to_string(line); }

    // The rest of a directive line, joined over backslash-newlines; the newline stays.
    std::string DirectiveLine() {
        std::string result;
        while (pos_ < text_.size() && text_[pos_] != '\n') {
            if (text_[pos_] == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
                pos_ += 2, ++line_;
                continue;
            }
            result += text_[pos_++];
        }
        return result;
    }

    bool NextToken(Token& token, std::string& error) {
        token = Token{};
        token.file = file_;
        token.line = line_;
        const char c = text_[pos_];
        if (IsIdentStart(c)) {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && IsIdentChar(text_[pos_])) {
                ++pos_;
            }
            token.kind = Token::Kind::Identifier;
            token.text = std::string(text_.substr(start, pos_ - start));
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            return Number(token, error);
        }
        if (c == '"') {
            return String(token, error);
        }
        if (std::string_view(",|()+-~{}").find(c) != std::string_view::npos) {
            token.kind = Token::Kind::Punct;
            token.text = std::string(1, c);
            ++pos_;
            return true;
        }
        const auto byte = static_cast<unsigned char>(c);
        char shown[16];
        std::snprintf(shown, sizeof shown, byte >= 0x20 && byte < 0x7F ? "'%c'" : "byte 0x%02X",
                      byte);
        error = Place(line_) + ": unexpected character " + shown;
        return false;
    }

  private:
    bool Number(Token& token, std::string& error) {
        int base = 10;
        if (text_.substr(pos_, 2) == "0x" || text_.substr(pos_, 2) == "0X") {
            base = 16, pos_ += 2;
        }
        std::int64_t value = 0;
        std::size_t digits = 0;
        while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
            const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_])));
            const int digit = d <= '9' ? d - '0' : d - 'a' + 10;
            if (digit >= base) {
                break;
            }
            value = value * base + digit;
            if (value > kMaxNumber) {
                error = Place(line_) + ": number too large";
                return false;
            }
            ++pos_, ++digits;
        }
        while (pos_ < text_.size() && std::strchr("lLuU", text_[pos_]) != nullptr) {
            ++pos_;
        }
        if (digits == 0 || (pos_ < text_.size() && IsIdentChar(text_[pos_]))) {
            error = Place(line_) + ": malformed number";
            return false;
        }
        token.kind = Token::Kind::Number;
        token.number = value;
        return true;
    }

    // A string in double quotes: "" stands for one quote; escapes \n \t \\ \" \0 and \xHH.
    // The script is UTF-8; the text is converted to Windows-1252 here.
    bool String(Token& token, std::string& error) {
        ++pos_;
        std::string utf8Run;
        auto flush = [&]() {
            std::string bytes;
            if (!lx::Utf8ToCp1252Strict(utf8Run, bytes)) {
                error = Place(token.line) + ": text holds a character outside Windows-1252";
                return false;
            }
            token.text += bytes;
            utf8Run.clear();
            return true;
        };
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                error = Place(token.line) + ": unterminated string";
                return false;
            }
            const char c = text_[pos_++];
            if (c == '"') {
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    utf8Run += '"', ++pos_;
                    continue;
                }
                break;
            }
            if (c != '\\') {
                utf8Run += c;
                continue;
            }
            if (!flush()) {
                return false;
            }
            int byte = 0;
            if (!Escape(byte)) {
                error = Place(token.line) + ": unknown escape in string";
                return false;
            }
            token.text += static_cast<char>(byte);
        }
        if (!flush()) {
            return false;
        }
        token.kind = Token::Kind::String;
        return true;
    }

    bool Escape(int& byte) {
        if (pos_ >= text_.size()) {
            return false;
        }
        const char c = text_[pos_++];
        switch (c) {
            case 'n':
                byte = '\n';
                return true;
            case 't':
                byte = '\t';
                return true;
            case '\\':
            case '"':
                byte = c;
                return true;
            case '0':
                byte = 0;
                return true;
            case 'x': {
                int value = 0;
                int digits = 0;
                while (digits < 2 && pos_ < text_.size() &&
                       std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
                    const char d =
                        static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_++])));
                    value = value * 16 + (d <= '9' ? d - '0' : d - 'a' + 10);
                    ++digits;
                }
                byte = value;
                return digits > 0;
            }
            default:
                return false;
        }
    }

    std::string_view text_;
    std::string file_;
    int line_;
    std::size_t pos_ = 0;
};

class Preprocessor {
  public:
    Preprocessor(const Options& options, std::vector<Token>& out, std::vector<std::string>& deps,
                 std::string& error)
        : options_(options), out_(out), deps_(deps), error_(error) {}

    bool File(std::string_view text, const std::string& fileName, int depth) {
        Scanner scanner(text, fileName);
        const std::size_t conditionsAtStart = conditions_.size();
        bool newLine = true;
        while (true) {
            if (!scanner.SkipSpace(newLine, error_)) {
                return false;
            }
            if (scanner.AtEnd()) {
                break;
            }
            if (newLine && scanner.Peek() == '#') {
                const int line = scanner.Line();
                const std::string directive = scanner.DirectiveLine();
                if (!Directive(directive.substr(1), fileName, line, depth)) {
                    return false;
                }
                continue;
            }
            newLine = false;
            Token token;
            if (!scanner.NextToken(token, error_)) {
                return false;
            }
            if (Active()) {
                Emit(token);
            }
        }
        if (conditions_.size() != conditionsAtStart) {
            error_ = fileName + ":" + std::to_string(conditionLines_.back()) + ": missing #endif";
            return false;
        }
        return true;
    }

  private:
    bool Active() const {
        for (bool condition : conditions_) {
            if (!condition) {
                return false;
            }
        }
        return true;
    }

    void Emit(const Token& token, std::set<std::string>* expanding = nullptr) {
        std::set<std::string> local;
        std::set<std::string>& guard = expanding != nullptr ? *expanding : local;
        if (token.kind == Token::Kind::Identifier) {
            const auto macro = macros_.find(token.text);
            if (macro != macros_.end() && guard.count(token.text) == 0) {
                guard.insert(token.text);
                for (Token replacement : macro->second) {
                    replacement.file = token.file;
                    replacement.line = token.line;
                    Emit(replacement, &guard);
                }
                guard.erase(token.text);
                return;
            }
        }
        out_.push_back(token);
    }

    bool Fail(const std::string& place, const std::string& what) {
        error_ = place + ": " + what;
        return false;
    }

    // The tokens of a directive's remainder.
    bool LineTokens(const std::string& rest, const std::string& fileName, int line,
                    std::vector<Token>& tokens) {
        Scanner scanner(rest, fileName, line);
        bool newLine = false;
        while (true) {
            if (!scanner.SkipSpace(newLine, error_)) {
                return false;
            }
            if (scanner.AtEnd()) {
                return true;
            }
            Token token;
            if (!scanner.NextToken(token, error_)) {
                return false;
            }
            tokens.push_back(token);
        }
    }

    bool Directive(const std::string& text, const std::string& fileName, int line, int depth) {
        const std::string place = fileName + ":" + std::to_string(line);
        const std::size_t start = std::min(text.find_first_not_of(" \t"), text.size());
        const std::size_t stop = std::min(text.find_first_of(" \t/\"<", start), text.size());
        const std::string name = text.substr(start, stop - start);
        const std::string rest = text.substr(stop);
        if (name == "ifdef" || name == "ifndef" || name == "else" || name == "endif") {
            return Conditional(name, rest, fileName, line);
        }
        if (!Active()) {
            return true;
        }
        if (name == "include") {
            return Include(rest, fileName, place, depth);
        }
        if (name == "pragma") {
            return true;
        }
        std::vector<Token> tokens;
        if (name == "define" || name == "undef") {
            if (!LineTokens(rest, fileName, line, tokens)) {
                return false;
            }
            if (tokens.empty() || tokens[0].kind != Token::Kind::Identifier) {
                return Fail(place, "#" + name + " needs a name");
            }
            if (name == "undef") {
                macros_.erase(tokens[0].text);
                return true;
            }
            // A '(' right after the name makes a function-like macro, which scripts never need.
            const std::size_t after = rest.find(tokens[0].text) + tokens[0].text.size();
            if (after < rest.size() && rest[after] == '(') {
                return Fail(place, "function-like macros are not supported");
            }
            macros_[tokens[0].text] = std::vector<Token>(tokens.begin() + 1, tokens.end());
            return true;
        }
        return Fail(place, "unsupported directive #" + name);
    }

    bool Conditional(const std::string& name, const std::string& rest, const std::string& fileName,
                     int line) {
        const std::string place = fileName + ":" + std::to_string(line);
        if (name == "else") {
            if (conditions_.empty()) {
                return Fail(place, "#else without #ifdef");
            }
            conditions_.back() = !conditions_.back();
            return true;
        }
        if (name == "endif") {
            if (conditions_.empty()) {
                return Fail(place, "#endif without #ifdef");
            }
            conditions_.pop_back();
            conditionLines_.pop_back();
            return true;
        }
        std::vector<Token> tokens;
        if (!LineTokens(rest, fileName, line, tokens)) {
            return false;
        }
        if (tokens.size() != 1 || tokens[0].kind != Token::Kind::Identifier) {
            return Fail(place, "#" + name + " needs one name");
        }
        const bool defined = macros_.count(tokens[0].text) != 0;
        conditions_.push_back(name == "ifdef" ? defined : !defined);
        conditionLines_.push_back(line);
        return true;
    }

    bool Include(const std::string& rest, const std::string& fileName, const std::string& place,
                 int depth) {
        const std::size_t open = rest.find_first_of("\"<");
        const char close = open != std::string::npos && rest[open] == '<' ? '>' : '"';
        const std::size_t shut = open == std::string::npos ? open : rest.find(close, open + 1);
        if (shut == std::string::npos) {
            return Fail(place, "#include needs a file name in quotes");
        }
        if (depth >= kMaxIncludeDepth) {
            return Fail(place, "#include nested too deeply");
        }
        const std::string wanted = rest.substr(open + 1, shut - open - 1);
        std::vector<std::string> candidates;
        if (!wanted.empty() && wanted[0] == '/') {
            candidates.push_back(wanted);
        } else {
            if (close == '"') {
                candidates.push_back(FolderOf(fileName) + wanted);
            }
            for (const std::string& dir : options_.includeDirs) {
                candidates.push_back(dir + "/" + wanted);
            }
        }
        for (const std::string& candidate : candidates) {
            std::string text;
            if (ReadWholeFile(candidate, text)) {
                deps_.push_back(candidate);
                return File(text, candidate, depth + 1);
            }
        }
        return Fail(place, "cannot find include file '" + wanted + "'");
    }

    const Options& options_;
    std::vector<Token>& out_;
    std::vector<std::string>& deps_;
    std::string& error_;
    std::map<std::string, std::vector<Token>> macros_;
    std::vector<bool> conditions_;
    std::vector<int> conditionLines_;  // where each open condition began
};

}  // namespace

std::string Where(const Token& token) {
    return token.file + ":" + std::to_string(token.line);
}

bool Tokenize(std::string_view text, const std::string& fileName, const Options& options,
              std::vector<Token>& tokens, std::vector<std::string>& dependencies,
              std::string& error) {
    tokens.clear();
    Preprocessor preprocessor(options, tokens, dependencies, error);
    if (!preprocessor.File(text, fileName, 0)) {
        return false;
    }
    Token end;
    end.kind = Token::Kind::End;
    end.file = fileName;
    end.line = tokens.empty() ? 1 : tokens.back().line;
    tokens.push_back(end);
    return true;
}

}  // namespace lxrc
