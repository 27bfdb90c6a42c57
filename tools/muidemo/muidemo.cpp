// muidemo: opens a window with a sample of every toolkit class on the real
// display, for a person to look at, and a second window of the outside
// classes. Quit with the close gadget of the first or Project/Quit
// (Ctrl+Q). "muidemo --snapshot FILE [FILE2]" saves the first window (and
// the second into FILE2) as PNG pictures after they have been shown, and
// quits.

#include <cstdio>
#include <cstring>

#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayPng.h"
#include "tools/muidemo/MuiDemoWindow.h"

// The X, SDL and D-Bus libraries keep some allocations until the process
// ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libX11\nleak:libSDL2\nleak:libdbus\nleak:libxcb\nleak:libfontconfig\n";
}

int main(int argc, char **argv)
{
    bool snapshotting = (argc == 3 || argc == 4) && std::strcmp(argv[1], "--snapshot") == 0;
    const char *snapshot = snapshotting ? argv[2] : nullptr;
    const char *snapshot2 = snapshotting && argc == 4 ? argv[3] : nullptr;
    if (argc != 1 && !snapshot) {
        std::fprintf(stderr, "usage: muidemo [--snapshot FILE [FILE2]]\n");
        return 20;
    }
    Exec_Init("muidemo");
    if (!Intuition_Open()) {
        std::fprintf(stderr, "muidemo: the display did not open\n");
        return 20;
    }
    Object *window = nullptr;
    Object *app = muidemo::CreateApplication(&window);
    if (!app) {
        std::fprintf(stderr, "muidemo: the demo window could not be made\n");
        Intuition_Close();
        return 20;
    }
    Object *outside = muidemo::CreateOutsideWindow(app);
    if (outside)
        SetAttrs(outside, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    int rc = 0;
    ULONG signals = 0;
    // A snapshot is taken after a few rounds, so the window has been shown.
    for (int round = 0;; ++round) {
        IPTR id = DoMethod(app, MUIM_Application_NewInput, &signals);
        if (id == muidemo::kQuitId || id == MUIV_Application_ReturnID_Quit)
            break;
        if (snapshot && round >= 5) {
            Window *w = nullptr;
            GetAttr(MUIA_Window_Window, window, reinterpret_cast<IPTR *>(&w));
            if (!w || !Display_SavePNG(Intuition_DisplayWindow(w), snapshot)) {
                std::fprintf(stderr, "muidemo: cannot write %s\n", snapshot);
                rc = 10;
            }
            Window *w2 = nullptr;
            if (outside)
                GetAttr(MUIA_Window_Window, outside, reinterpret_cast<IPTR *>(&w2));
            if (snapshot2 && (!w2 || !Display_SavePNG(Intuition_DisplayWindow(w2), snapshot2))) {
                std::fprintf(stderr, "muidemo: cannot write %s\n", snapshot2);
                rc = 10;
            }
            break;
        }
        if (signals && !snapshot) {
            signals = Wait(signals | SIGBREAKF_CTRL_C);
            if (signals & SIGBREAKF_CTRL_C)
                break;
        }
    }
    MUI_DisposeObject(app);
    Intuition_Close();
    return rc;
}
