// Runs the program's own engine for lxdict: the headless layer, the program's resources, the
// main dialog "LXMAIN" created hidden, and a file in dictionary slot 0.
#pragma once

#include <string>
#include <vector>

#include "platform/winapi.h"

namespace lxdict {

// Registers the program's resources and creates the hidden dialog (hMainDlg). dlgProc may be
// null for a dialog that only holds the controls.
bool StartEngineHost(DLGPROC dlgProc, std::string& error);

// Closes the dictionaries and destroys the dialog.
void StopEngineHost();

// The path (UTF-8) as a dictionary slot's 79 characters of Windows-1252 hold it: the path
// itself, or the file through an alias of its folder, or, for a file name the program cannot
// spell, through a descriptor held open while the process lives. False when it cannot be opened.
bool SlotPathFor(const std::string& file, std::string& slotPath);

// Puts path (UTF-8) into slot 0 and opens it as the program would; false with the reason when
// it cannot be named in the slot or the program refuses it (the box it shows is answered).
bool OpenInSlot0(const std::string& path, std::string& error);

// After a command's reads of slot 0: when one ran past the end of the file or outside it
// (DictionaryReadPastEnd), says so on standard error, naming the command and the file, and
// returns true. What the command showed is then incomplete.
bool ReportReadPastEnd(const std::string& command, const std::string& file);

// A list box's rows as the program's text (Windows-1252).
std::vector<std::string> ListRows(int controlId);
// A control's text as the program's text.
std::string ControlText(int controlId);

}  // namespace lxdict
