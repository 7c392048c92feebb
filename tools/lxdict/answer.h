// What one look-up gave, read from the program's own state once its search has run: the match
// and how it was reached, the text "Bai" would copy, the headword window, or the nearest
// headword when nothing matched. `find` and `lookup` print it, in JSON under the same names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lxdict {

// A headword that a prefix or fuzzy match gave.
struct Match {
    std::string headword;  // Windows-1252
    int edits = 0;         // fuzzy: its distance from the word
};

struct Answer {
    bool found = false;
    std::string headword;                   // Windows-1252: the entry found
    const char* via = nullptr;              // how it was found: "exact", "analysis", "stem"; null
    std::string lemma;                      // Windows-1252: the lemma or stem used, or empty
    std::string result;                     // Windows-1252: the result field, what "Bai" copies
    std::vector<std::string> translations;  // Windows-1252, as the translations list shows them
    std::string nearest;                    // not found: the closest headword in the window
    int nearness = -1;                      // its leading characters in common with the word
    std::int32_t start = 0;                 // the window: the entry in its first row
    std::vector<std::string> rows;          // Windows-1252, the headword list's rows
    int selected = -1;                      // the selected row, -1 for none
    std::vector<Match> matches;             // --match prefix or fuzzy: the headwords it gave
};

// The answer of the search just made in the dialog (hMainDlg) on the slot; with window, the
// headword list's rows too.
void ReadAnswer(int slot, bool window, Answer& answer);
// What the dialog shows now (after a user's actions): window, selection, translations, result.
void ReadShown(Answer& answer);

// The JSON members that find and lookup share, each as ", \"name\": value": found, headword,
// via, lemma, result, translations, and nearest when nothing was found; with window, first the
// window's start, rows and selected row.
void AppendAnswerJson(std::string& out, const Answer& answer, bool window);
// A JSON string of the program's text (Windows-1252), appended.
void AppendJsonText(std::string& out, const std::string& cp1252);

// The window as text, one row a line: the selected row marked with '>', each row's entry
// number, then the headword.
std::string WindowText(const Answer& answer);

}  // namespace lxdict
