// The signature every dictionary file starts with; kept apart from the reading code so that
// tools which only write files need none of the window code.
#include "engine/engine.h"

const char kDictionarySignature[kSignatureSize] = {
    'L', 'e', 'x', 'a', 'r', 'o', ' ', '1', '.', '0', 0x0A, 'D', 'i', 'c', 't', 'i',  'o', 'n', 'a',
    'r', 'y', ' ', 'd', 'a', 't', 'a', ' ', 'f', 'i', 'l',  'e', ' ', 'v', '1', 0x09, 'V', 'e', 'l',
    'm', 'o', 'r', 'a', ' ', 'S', 'i', 's', 't', 'e', 'm',  'a', 'k', ' ', 'L', 'a',  'b', 0x1A};
