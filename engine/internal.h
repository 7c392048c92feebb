// Shared between the engine's own files (and the tools that inspect the engine): the stream,
// the current stream and code tree, and the reader's limits.
#pragma once

#include "engine/stream.h"

inline constexpr int kLineSize = 80;          // the plain headword line read: 79 bytes at most
inline constexpr int kCodedLineSymbols = 80;  // symbols decoded for one coded line
inline constexpr int kItemChars = 80;         // an item that reaches this many characters ends
inline constexpr int kMaxTreeNodes = 511;     // a tree over byte symbols never needs more
inline constexpr int kSignatureSize = 56;
inline constexpr int kHeaderSize = 64;

// The 56 signature bytes every dictionary file starts with.
extern const char kDictionarySignature[kSignatureSize];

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
void ResetBitReader();
