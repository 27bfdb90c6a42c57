// The one public screen and its list.

#include "platform/intuition/Screen.h"

#include <cstring>

#include "platform/display/Display.h"
#include "platform/intuition/IntuitionState.h"

namespace {

// Hands out the one public screen and finds windows on it. Locks are counted in psn_VisitorCount,
// which open windows share, while pubLock guards that count and the list.
bool names_workbench(CONST_STRPTR name) { return !name || std::strcmp(name, PUBSCREEN_WORKBENCH) == 0; }

}  // namespace

Screen *LockPubScreen(CONST_STRPTR name)
{
    if (!names_workbench(name) || !Intuition_EnsureOpen())
        return nullptr;
    IntuitionState &st = Intuition_State();
    std::lock_guard<std::recursive_mutex> lock(st.pubLock);
    ++st.pubNode.psn_VisitorCount;
    return &st.screen;
}

void UnlockPubScreen(CONST_STRPTR name, Screen *screen)
{
    IntuitionState &st = Intuition_State();
    if (!st.open || (screen ? screen != &st.screen : !names_workbench(name)))
        return;
    std::lock_guard<std::recursive_mutex> lock(st.pubLock);
    if (st.pubNode.psn_VisitorCount > 0)
        --st.pubNode.psn_VisitorCount;
}

// On success pubLock stays held until UnlockPubScreenList, called by the same thread. The mutex is
// recursive, so that thread may still lock the screen meanwhile. After NULL nothing is held.
List *LockPubScreenList()
{
    if (!Intuition_EnsureOpen())
        return nullptr;
    IntuitionState &st = Intuition_State();
    st.pubLock.lock();
    return &st.pubList;
}

void UnlockPubScreenList() { Intuition_State().pubLock.unlock(); }

void ScreenToFront(Screen *) {}

void ScreenToBack(Screen *) {}

void DisplayBeep(Screen *) { Display_Beep(); }

Window *Intuition_WindowAt(Screen *screen, LONG x, LONG y)
{
    IntuitionState &st = Intuition_State();
    if (!st.open || (screen && screen != &st.screen))
        return nullptr;
    for (Window *w : st.windows) {
        if (w->Flags & WFLG_HIDDEN)
            continue;
        // Right and bottom edges are exclusive: left 10 and width 5 cover 10 to 14. The windows
        // are kept front to back, so the first hit is the topmost.
        if (x >= w->LeftEdge && y >= w->TopEdge && x < w->LeftEdge + w->Width && y < w->TopEdge + w->Height)
            return w;
    }
    return nullptr;
}
