/*
 * Turns the state the engine is left in after a look-up into an Answer, and writes an Answer as
 * JSON or as a plain listing of the window. ReadAnswer takes its data from the engine's shared
 * arrays and from the controls of the main dialog, so it has to run after the look-up and before
 * the next one changes them. The texts stay in code page 1252 inside an Answer and become UTF-8
 * only on output.
 */
#include "tools/lxdict/answer.h"

#include <cstdio>
#include <string_view>

#include "engine/engine.h"
#include "platform/exchange/cp1252.h"
#include "resources/resource.h"
#include "tools/lxdict/cli.h"
#include "tools/lxdict/engine_host.h"

namespace lxdict {
namespace {

// The leading characters two texts have in common, letters compared by their sort keys.
int CommonStart(const char* a, const char* b) {
    int n = 0;
    while (a[n] != '\0' && CollationKeyTable[static_cast<unsigned char>(a[n])] ==
                               CollationKeyTable[static_cast<unsigned char>(b[n])]) {
        ++n;
    }
    return n;
}

// Of the window's rows around where the search text would stand, the one that shares the
// longest start with it (the following one on a tie).
void FindNearest(int slot, Answer& answer) {
    // Both ends of the window are inclusive, hence the + 1. An empty dictionary or window leaves
    // nearest unset.
    const int nRows = static_cast<int>(lWindowEnd - lWindowStart + 1);
    if (aSlots[slot].header.count <= 0 || nRows <= 0) {
        return;
    }
    // The comparison has to be the one the dictionary is sorted by, or the scan below would stop
    // at the wrong row.
    auto compare = aSlots[slot].header.collation != 0 ? CompareDigraph : CompareSimple;
    int after = 0;
    while (after < nRows && after < kWindowRows && compare(szSearchText, aszRowText[after]) > 0) {
        ++after;
    }
    // The row after the gap is tried first and only a longer start replaces it, which settles
    // ties. For "houx" between "house" and "hovel", hovel shares 2 characters and house shares 3,
    // so house is taken.
    for (int r : {after, after - 1}) {
        // after - 1 is -1 when the text sorts before every row, and after is one past the end when
        // it sorts behind them all.
        if (r < 0 || r >= nRows || r >= kWindowRows) {
            continue;
        }
        const int n = CommonStart(szSearchText, aszRowText[r]);
        if (n > answer.nearness) {
            answer.nearness = n;
            answer.nearest = aszRowText[r];
        }
    }
}

void AppendList(std::string& out, const std::vector<std::string>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            out += ", ";
        }
        AppendJsonText(out, items[i]);
    }
    out += ']';
}

// Used where an empty text means there is none; an empty result, by contrast, is written as "".
void AppendTextOrNull(std::string& out, const std::string& cp1252) {
    if (cp1252.empty()) {
        out += "null";
    } else {
        AppendJsonText(out, cp1252);
    }
}

}  // namespace

// A list's rows, taken from the engine's texts that it added to the list in order (the
// window's rows, the translations): the same text as asking the list for each row, without a
// message per row, which a batch of look-ups would feel.
std::vector<std::string> Rows(int controlId, const char (*aszTexts)[kTextSize], int nMax) {
    // The count can be negative on an error, so it is raised to 0 before it becomes a size.
    const LRESULT n = SendDlgItemMessage(hMainDlg, controlId, LB_GETCOUNT, 0, 0);
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (LRESULT i = 0; i < n && i < nMax; ++i) {
        rows.emplace_back(aszTexts[i]);
    }
    return rows;
}

void ReadShown(Answer& answer) {
    answer.start = lWindowStart;
    answer.rows = Rows(IDC_HEADWORDS, aszRowText, kWindowRows);
    const LRESULT row = SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_GETCURSEL, 0, 0);
    // The selection is kept only if it points at a row that was read; otherwise it is -1, which
    // the JSON shows as null.
    answer.selected =
        row >= 0 && row < static_cast<LRESULT>(answer.rows.size()) ? static_cast<int>(row) : -1;
    answer.translations = Rows(IDC_TRANSLATIONS, aszTranslations, kMaxItems);
    answer.result = ControlText(IDC_RESULTTEXT);
}

void ReadAnswer(int slot, bool window, Answer& answer) {
    // Clears what an earlier look-up left, so that one Answer can be used again for a whole batch.
    answer = Answer{};
    if (window) {
        ReadShown(answer);
    }
    const LRESULT row =
        window ? answer.selected : SendDlgItemMessage(hMainDlg, IDC_HEADWORDS, LB_GETCURSEL, 0, 0);
    // No selected row means the word was not found. Without the window, the translations and the
    // result then stay empty.
    if (row < 0 || row >= kWindowRows) {
        FindNearest(slot, answer);
        return;
    }
    answer.found = true;
    answer.headword = aszRowText[row];
    answer.lemma = szLemmaUsed;
    // An empty lemma means the word was found as typed; otherwise the flag tells a stem from an
    // analysis.
    answer.via = answer.lemma.empty() ? "exact" : bLemmaFromStem != FALSE ? "stem" : "analysis";
    // With the window, ReadShown has already read these.
    if (!window) {
        answer.translations = Rows(IDC_TRANSLATIONS, aszTranslations, kMaxItems);
        answer.result = ControlText(IDC_RESULTTEXT);
    }
}

void AppendJsonText(std::string& out, const std::string& cp1252) {
    out += '"';
    std::size_t plain = 0;  // the start of the run of bytes that go out as they are
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        const auto b = static_cast<unsigned char>(cp1252[i]);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            continue;
        }
        // Writes the plain run before this byte in one piece, then starts the next run behind it.
        // For a"b that is a, the escaped quote, and b after the loop.
        out.append(cp1252, plain, i - plain);
        plain = i + 1;
        const char* escape = b == '"'    ? "\\\""
                             : b == '\\' ? "\\\\"
                             : b == '\n' ? "\\n"
                             : b == '\r' ? "\\r"
                             : b == '\t' ? "\\t"
                                         : nullptr;
        if (escape != nullptr) {
            out += escape;
        } else if (b < 0x20 || b == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", b);
            out += esc;
        } else {
            // Bytes from 0x80 up are converted one at a time, as each is a whole character: 0xE9
            // becomes C3 A9.
            out += lx::Cp1252ToUtf8(std::string_view(&cp1252[i], 1));
        }
    }
    // If the last byte was escaped, plain equals the size and this adds nothing.
    out.append(cp1252, plain, std::string::npos);
    out += '"';
}

void AppendAnswerJson(std::string& out, const Answer& answer, bool window) {
    if (window) {
        // The text begins with a comma and no brace is written, so the caller must have opened the
        // object with a member before this, and must close it.
        out += ", \"start\": " + std::to_string(answer.start) + ", \"rows\": ";
        AppendList(out, answer.rows);
        out += ", \"selected\": ";
        out += answer.selected >= 0 ? std::to_string(answer.selected) : "null";
    }
    out +=
        answer.found ? ", \"found\": true, \"headword\": " : ", \"found\": false, \"headword\": ";
    AppendTextOrNull(out, answer.headword);
    out += ", \"via\": ";
    out += answer.via != nullptr ? std::string("\"") + answer.via + "\"" : "null";
    out += ", \"lemma\": ";
    AppendTextOrNull(out, answer.lemma);
    out += ", \"result\": ";
    AppendJsonText(out, answer.result);
    out += ", \"translations\": ";
    AppendList(out, answer.translations);
    if (!answer.found) {
        out += ", \"nearest\": ";
        AppendTextOrNull(out, answer.nearest);
    }
}

std::string WindowText(const Answer& answer) {
    std::string out;
    for (std::size_t r = 0; r < answer.rows.size(); ++r) {
        char number[32];
        // Rows are numbered by their place in the dictionary: with start 40, the second row shows
        // 41. When nothing is selected, -1 matches no row and no line is marked.
        std::snprintf(number, sizeof number, "%s %8ld  ",
                      static_cast<int>(r) == answer.selected ? ">" : " ",
                      static_cast<long>(answer.start) + static_cast<long>(r));
        out += number + ForTerminal(ToUtf8(answer.rows[r])) + "\n";
    }
    return out;
}

}  // namespace lxdict
