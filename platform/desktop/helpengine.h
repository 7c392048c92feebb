// The help engine behind WinHelp: a help window of ours, built from the layer's own windows
// and controls, showing the topics of a help file in our own text format.
//
// Help file format (Windows-1252 text, one line each):
//   # ...                    a comment
//   @contents <title>        the heading of the topic list
//   @topic <title>           starts a topic; the lines after it are its text
//   @keys <k1> <k2> ...      the keywords that lead to the current topic (HELP_KEY)
// Blank lines inside a topic are kept as blank lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/help/help.h"
#include "platform/winapi.h"

namespace lx::help {

struct Topic {
    std::string title;
    std::vector<std::string> keys;
    std::vector<std::string> lines;
};

struct HelpFile {
    std::string contentsTitle;
    std::vector<Topic> topics;
};

enum class ParseStatus { Ok, Empty, TextBeforeTopic, KeysBeforeTopic, BadDirective };

struct ParseResult {
    ParseStatus status;
    int line;  // 1-based line of the fault, 0 when Ok
};

ParseResult ParseHelpFile(const std::string& text, HelpFile& out);
// The topic whose keywords hold key (ignoring case), or -1.
int FindTopicByKey(const HelpFile& file, const std::string& key);

// The folder that a help file named without one is looked up in: the program's own folder.
std::string ResolveHelpPath(const std::string& file, const std::string& programPath);

// The engine installed with lx::SetHelpEngine. One help window at a time; it shows the file
// of the last call.
class HelpWindowEngine : public HelpEngine {
  public:
    void Call(HWND hwnd, const char* file, UINT command, std::uintptr_t data) override;
};

// The help window's caption, for tests and for finding it again.
inline constexpr const char* kHelpWindowTitle = "Laguntza";

}  // namespace lx::help
