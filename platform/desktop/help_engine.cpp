// The help engine's file side: parsing our help files and finding topics by keyword.
#include <string_view>

#include "platform/desktop/helpengine.h"
#include "platform/exchange/cp1252.h"

namespace lx::help {
namespace {

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    return s;
}

std::vector<std::string> SplitWords(std::string_view s) {
    std::vector<std::string> words;
    while (!(s = TrimLeft(s)).empty()) {
        std::size_t end = s.find_first_of(" \t");
        words.emplace_back(s.substr(0, end));
        s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    }
    return words;
}

// A directive line: "@name rest"; false for ordinary text.
bool SplitDirective(std::string_view line, std::string_view& name, std::string_view& rest) {
    if (line.empty() || line.front() != '@') {
        return false;
    }
    std::size_t space = line.find_first_of(" \t");
    name = line.substr(1, space == std::string_view::npos ? std::string_view::npos : space - 1);
    rest = space == std::string_view::npos ? std::string_view{} : TrimLeft(line.substr(space));
    return true;
}

}  // namespace

ParseResult ParseHelpFile(const std::string& text, HelpFile& out) {
    out = HelpFile{};
    std::string_view rest(text);
    int number = 0;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = TrimRight(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ++number;
        if (!line.empty() && line.front() == '#') {
            continue;
        }
        std::string_view name, value;
        if (!SplitDirective(line, name, value)) {
            if (out.topics.empty()) {
                if (line.empty()) {
                    continue;
                }
                return {ParseStatus::TextBeforeTopic, number};
            }
            out.topics.back().lines.emplace_back(line);
            continue;
        }
        if (name == "contents") {
            out.contentsTitle = value;
        } else if (name == "topic") {
            out.topics.push_back(Topic{std::string(value), {}, {}});
        } else if (name == "keys") {
            if (out.topics.empty()) {
                return {ParseStatus::KeysBeforeTopic, number};
            }
            for (std::string& key : SplitWords(value)) {
                out.topics.back().keys.push_back(key);
            }
        } else {
            return {ParseStatus::BadDirective, number};
        }
    }
    if (out.topics.empty()) {
        return {ParseStatus::Empty, number};
    }
    // A topic's trailing blank lines only separate it from the next one.
    for (Topic& topic : out.topics) {
        while (!topic.lines.empty() && topic.lines.back().empty()) {
            topic.lines.pop_back();
        }
    }
    return {ParseStatus::Ok, 0};
}

int FindTopicByKey(const HelpFile& file, const std::string& key) {
    for (std::size_t i = 0; i < file.topics.size(); ++i) {
        for (const std::string& candidate : file.topics[i].keys) {
            if (Cp1252EqualNoCase(candidate, key)) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

std::string ResolveHelpPath(const std::string& file, const std::string& programPath) {
    if (file.find('/') != std::string::npos) {
        return file;
    }
    std::size_t slash = programPath.rfind('/');
    if (slash == std::string::npos) {
        return file;
    }
    return programPath.substr(0, slash + 1) + file;
}

}  // namespace lx::help
