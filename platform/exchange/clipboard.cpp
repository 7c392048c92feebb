// The clipboard for CF_TEXT over the backend's clipboard text.
//
// Between OpenClipboard and CloseClipboard the program sees one consistent clipboard: the text
// read from the backend once, or what it emptied and set itself. What it set reaches the
// backend when it closes the clipboard.
#include "platform/exchange/clipboard.h"

#include <algorithm>
#include <string>

#include "platform/backend.h"
#include "platform/exchange/globalmem.h"

namespace lx {
namespace {

struct ClipboardState {
    bool bOpen = false;
    HWND hOwner = nullptr;       // the window that opened it
    bool bEmptied = false;       // EmptyClipboard was called since it was opened
    HGLOBAL hPending = nullptr;  // set by SetClipboardData, written on close; owned here
    HGLOBAL hRead = nullptr;     // the backend's text, read once per opening; owned here
    bool bReadDone = false;      // the backend was asked since the clipboard was opened
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

void FreeOwned(HGLOBAL& hMem) {
    if (hMem != nullptr) {
        ::GlobalFree(hMem);
        hMem = nullptr;
    }
}

// Asks the backend once per opening, so that what IsClipboardFormatAvailable saw is what
// GetClipboardData gives, and a slow clipboard (another program on the display) is asked once.
HGLOBAL BackendText(ClipboardState& state) {
    if (!state.bReadDone) {
        state.bReadDone = true;
        std::string text;
        if (CurrentBackend().ReadClipboardText(text)) {
            // Text is NUL-terminated inside the program: anything after a NUL is not text.
            text.resize(std::min(text.size(), text.find('\0')));
            state.hRead = GlobalFromText(text);
        }
    }
    return state.hRead;
}

}  // namespace

void ResetClipboard() {
    auto& state = State();
    FreeOwned(state.hPending);
    FreeOwned(state.hRead);
    state = ClipboardState{};
}

}  // namespace lx

BOOL OpenClipboard(HWND hwnd) {
    auto& state = lx::State();
    if (state.bOpen) {
        return FALSE;
    }
    state = lx::ClipboardState{};
    state.bOpen = true;
    state.hOwner = hwnd;
    return TRUE;
}

BOOL EmptyClipboard() {
    auto& state = lx::State();
    if (!state.bOpen) {
        return FALSE;
    }
    lx::FreeOwned(state.hPending);
    lx::FreeOwned(state.hRead);
    state.bEmptied = true;
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT) {
        return FALSE;
    }
    auto& state = lx::State();
    if (state.hPending != nullptr) {
        return TRUE;
    }
    if (!state.bOpen) {
        std::string text;
        return lx::CurrentBackend().ReadClipboardText(text) ? TRUE : FALSE;
    }
    return !state.bEmptied && lx::BackendText(state) != nullptr ? TRUE : FALSE;
}

HGLOBAL GetClipboardData(UINT format) {
    auto& state = lx::State();
    if (!state.bOpen || format != CF_TEXT) {
        return nullptr;
    }
    if (state.hPending != nullptr) {
        return state.hPending;
    }
    return state.bEmptied ? nullptr : lx::BackendText(state);
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL hMem) {
    auto& state = lx::State();
    if (!state.bOpen || format != CF_TEXT || GlobalSize(hMem) == 0) {
        return nullptr;
    }
    if (hMem != state.hPending) {
        lx::FreeOwned(state.hPending);
    }
    lx::FreeOwned(state.hRead);
    state.hPending = hMem;
    state.bEmptied = true;  // the text now on the clipboard is the program's own
    return hMem;
}

BOOL CloseClipboard() {
    auto& state = lx::State();
    if (!state.bOpen) {
        return FALSE;
    }
    std::string text;
    if (state.hPending != nullptr && lx::GlobalText(state.hPending, text)) {
        lx::CurrentBackend().WriteClipboardText(text);
    }
    lx::FreeOwned(state.hPending);
    lx::FreeOwned(state.hRead);
    state = lx::ClipboardState{};
    return TRUE;
}
