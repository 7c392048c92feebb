// The program file LEXARO.EXE: main() comes from the layer (it picks the backend and calls
// WinMain); this unit only gives the executable a source of its own.
#include "shell/shell.h"
