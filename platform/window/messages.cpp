// The message queue and the loop: posting, sending, getting, translating and dispatching.
#include <deque>
#include <set>

#include "platform/exchange/cp1252.h"
#include "platform/help/help.h"
#include "platform/window/window_table.h"

namespace lx::core {
namespace {

// A quit is a flag beside the queue, not a message in it, so GetMessage and PeekMessage can hand
// out the waiting messages before they report it.
struct Queue {
    std::deque<MSG> messages;
    std::set<HWND> ownLoops;  // dialogs with a loop of their own (SetOwnDialogLoop)
    bool quitPending = false;
    int quitCode = 0;
    DWORD clock = 0;  // message times: a counter, as nothing here measures real time
};

Queue& Q() {
    // Never destroyed: windows left at exit are destroyed after static objects go.
    static Queue& queue = *new Queue;
    return queue;
}

// A null hwnd accepts messages for any window, and 0 for both bounds any message; otherwise both
// bounds are inclusive.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd && m.hwnd != hwnd) {
        return false;
    }
    if (lo == 0 && hi == 0) {
        return true;
    }
    return m.message >= lo && m.message <= hi;
}

// Takes the oldest match and leaves the messages it passes over in their order. Without remove,
// the same message is found again next time.
bool TakeMessage(MSG& out, HWND hwnd, UINT lo, UINT hi, bool remove) {
    auto& q = Q().messages;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!Matches(*it, hwnd, lo, hi)) {
            continue;
        }
        out = *it;
        if (remove) {
            q.erase(it);
        }
        return true;
    }
    return false;
}

void FillQuit(MSG& msg) {
    msg = MSG{};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(Q().quitCode);
}

}  // namespace

void ResetQueue() {
    Q() = Queue{};
}

void SetOwnDialogLoop(HWND dialog, bool own) {
    if (own) {
        Q().ownLoops.insert(dialog);
    } else {
        Q().ownLoops.erase(dialog);
    }
}

// A message for a control is traced to its top-level window, as that is what the set holds. True
// means that IsDialogMessage has handled the message, so the caller must drop it and not dispatch
// it.
bool TakenByOwnDialogLoop(MSG& msg) {
    if (Q().ownLoops.empty() || !msg.hwnd) {
        return false;
    }
    HWND top = TopLevelOf(msg.hwnd);
    return Q().ownLoops.count(top) != 0 && IsDialogMessage(top, &msg);
}

// Looks at the quit flag before the queue and leaves it set, unlike GetMessage. Nested modal loops
// thus end one after another, and the outer GetMessage still sees the quit. False also means that
// the backend has no more input to wait for.
bool NextModalMessage(MSG& msg) {
    for (;;) {
        if (Q().quitPending) {
            return false;
        }
        if (TakeMessage(msg, nullptr, 0, 0, true)) {
            if (TakenByOwnDialogLoop(msg)) {
                continue;
            }
            return true;
        }
        if (!CurrentBackend().WaitForInput()) {
            return false;
        }
    }
}

// Finds the character after the first single ampersand, in upper case, or 0 if there is none.
// "Save &As" gives 'A'; in "R&&D" the pair is a literal ampersand and is skipped whole, which
// gives 0.
unsigned char AccessLetter(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return Cp1252ToUpper(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

}  // namespace lx::core

// A null hwnd is accepted and queued, though DispatchMessage then delivers it to nobody; a handle
// that names no window is refused.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !lx::core::Find(hwnd)) {
        return FALSE;
    }
    auto& q = lx::core::Q();
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = ++q.clock;
    q.messages.push_back(m);
    return TRUE;
}

// Calls the window procedure at once, ahead of anything queued. An unknown window or one without a
// procedure answers 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    lx::core::Window* w = lx::core::Find(hwnd);
    if (!w || !w->proc) {
        return 0;
    }
    return w->proc(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int code) {
    lx::core::Q().quitPending = true;
    lx::core::Q().quitCode = code;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
    if (!msg) {
        return FALSE;
    }
    if (lx::core::TakeMessage(*msg, hwnd, lo, hi, (remove & PM_REMOVE) != 0)) {
        return TRUE;
    }
    // The quit appears only when no queued message matches, and only if the filter lets WM_QUIT
    // through. Peeking without PM_REMOVE leaves it pending.
    if (lx::core::Q().quitPending && (lo == 0 || (WM_QUIT >= lo && WM_QUIT <= hi))) {
        lx::core::FillQuit(*msg);
        if (remove & PM_REMOVE) {
            lx::core::Q().quitPending = false;
        }
        return TRUE;
    }
    return FALSE;
}

// FALSE ends the caller's loop. Reporting a quit clears the flag, so a loop started afterwards
// runs normally.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    if (!msg) {
        return FALSE;
    }
    for (;;) {
        if (lx::core::TakeMessage(*msg, hwnd, lo, hi, true)) {
            if (lx::core::TakenByOwnDialogLoop(*msg)) {
                continue;
            }
            return TRUE;
        }
        if (lx::core::Q().quitPending) {
            lx::core::FillQuit(*msg);
            lx::core::Q().quitPending = false;
            return FALSE;
        }
        // No input will ever come: end the loop as a quit would.
        if (!lx::CurrentBackend().WaitForInput()) {
            lx::core::FillQuit(*msg);
            return FALSE;
        }
    }
}

// Typed characters arrive on their own (InputChar), so a plain key makes no character here;
// only an Alt+letter makes the WM_SYSCHAR that access keys and menus look for.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_SYSKEYDOWN) {
        return FALSE;
    }
    WPARAM vk = msg->wParam;
    bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
    if (!letter) {
        return FALSE;
    }
    // Adding 32 turns the key code into the lower-case letter, 'F' (70) into 'f' (102); digits
    // pass unchanged.
    PostMessage(msg->hwnd, WM_SYSCHAR, static_cast<WPARAM>(vk >= 'A' && vk <= 'Z' ? vk + 32 : vk),
                msg->lParam);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) {
        return 0;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void lx::RunsItsOwnDialogLoop(HWND dialog, bool own) {
    lx::core::SetOwnDialogLoop(dialog, own);
}
