// Private to the engine's own files (and its tests): the stream, the current stream and code
// tree. What other readers of the format need is in engine/format.h.
#pragma once

#include "engine/engine.h"
#include "engine/format.h"
#include "engine/stream.h"

// Set by OpenDictionary from the current slot; every read goes through them.
extern DictionaryStream* lpCurrentStream;
extern CodeTreeNode* lpCurrentTree;

// The plain/coded switch of the current slot.
BOOL CurrentSlotCoded();
// Brings IDOK's enabled state up to date with the result field, as the dialog's EN_UPDATE does.
void UpdateOkButton();
// Decodes the next symbol of the current stream; -1 at the end of the file. Nothing is read
// for a tree that is a single leaf.
int DecodeNextSymbol();
// Decodes up to nMax symbols of the current stream into buf, through the first nTerminator (kept);
// the count, fewer at the end of the file. The bit reader goes on from where it was.
int DecodeSymbols(char* buf, int nMax, int nTerminator);
void ResetBitReader();
