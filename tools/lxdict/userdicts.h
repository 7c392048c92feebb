// `lxdict add` and `lxdict remove`: the user's own dictionaries, kept in the user's data folder
// ($XDG_DATA_HOME/lexaro/, else ~/.local/share/lexaro/) with a LEXARO.CFG of their own, which
// the program reads after the one beside it. No root is needed.
#pragma once

namespace lxdict {

// argv[0] is "add": `add DICT --language NAME --button LABEL [--analyser FILE] [--config FILE]`.
// 0 when added, 1 when the dictionary has problems or does not fit, 2 for wrong usage or a file
// that cannot be read or written. Nothing is changed unless everything is.
int RunAdd(int argc, char** argv);
// argv[0] is "remove": `remove LABEL [--language NAME] [--config FILE]`; 0 when removed.
int RunRemove(int argc, char** argv);

}  // namespace lxdict
