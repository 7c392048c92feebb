# Writes the program folder's LEXARO.CFG: dicts/LEXARO.CFG, then a [Hunspell] section naming
# each dictionary's hunspell dictionary where the build found one. Replaced whole, never left
# half written. Run with -DIN=<LEXARO.CFG> -DOUT=<path> -DHUNSPELL=<EXT=path;...>.
file(READ ${IN} text)
if(HUNSPELL)
  string(APPEND text "\n; Each dictionary's hunspell dictionary (its .dic; the .aff beside it), by the\n"
                     "; dictionary's extension: the look-up's fall-back after the analyser, hunspell's\n"
                     "; stems of a word (automatikoki -> automatiko).\n[Hunspell]\n")
  foreach(line IN LISTS HUNSPELL)
    string(APPEND text "${line}\n")
  endforeach()
endif()
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})
