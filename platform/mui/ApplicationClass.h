#pragma once
// Application.mui: the program's windows and its input loop.
//
// The main loop of a program:
//   ULONG signals = 0;
//   while (DoMethod(app, MUIM_Application_NewInput, &signals) != MUIV_Application_ReturnID_Quit)
//       if (signals) signals = Wait(signals | SIGBREAKF_CTRL_C);
// Each NewInput round takes the window system's input to the windows,
// runs the methods pushed before it (MUIM_Application_PushMethod: after the
// current event), the signal handlers whose signals came and the timers
// that are due, shows what was drawn, and answers the next return id (0
// when none). It leaves in *signals what to wait for: 0 when there is more
// to do at once.
//
// Windows are members (OM_ADDMEMBER/OM_REMMEMBER, MUIA_Application_Window
// at creation) and are disposed with the application. MUIA_Application_
// Iconified hides the open windows and brings them back; MUIA_Application_
// Sleep (counted: TRUE adds one, FALSE takes one) shows the busy pointer
// and holds the windows' input back. While MUIA_Application_Modal names a
// window (a requester), the other windows' input is held back too.
//
// With MUIA_Application_SingleTask TRUE and a MUIA_Application_Base, a
// second application of the same base (in any process of the user) fails
// with MUI_Error MUIE_SingleTask, and the first gets
// MUIA_Application_DoubleStart TRUE (notify on it) in its next input round
// (SingleInstance.h).
//
// Main task only.

#include "platform/base/List.h"
#include "platform/mui/NotifyClass.h"

extern "C" {

constexpr IPTR MUIV_Application_ReturnID_Quit = static_cast<IPTR>(-1);

// MUIM_Application_NewInput: signals is the caller's word (in: the
// signals Wait returned; out: the signals to wait for).
struct MUIP_Application_NewInput {
    IPTR MethodID;
    ULONG *signal;
};

// MUIM_Application_ReturnID: the id is answered by a coming NewInput (ids
// queue up in order).
struct MUIP_Application_ReturnID {
    IPTR MethodID;
    IPTR retid;
};

// MUIM_Application_PushMethod: send dest the count words that follow
// (method id first) after the current event. count's low 16 bits are the
// number of words. FALSE when memory is short.
struct MUIP_Application_PushMethod {
    IPTR MethodID;
    Object *dest;
    IPTR count;
    IPTR words[1];
};

// MUIM_Application_KillPushMethod: forgets the pushed calls to dest (only
// those of method when it is not 0); answers how many.
struct MUIP_Application_KillPushMethod {
    IPTR MethodID;
    Object *dest;
    IPTR method;
};

// An input handler: a timer (MUIIHNF_TIMER: every ihn_Millis ms, read
// anew each time so it may change in place) or a signal handler (when one
// of ihn_Signals came) sends ihn_Object the method ihn_Method. The node
// is the caller's and stays added until MUIM_Application_RemInputHandler.
struct MUI_InputHandlerNode {
    MinNode ihn_Node;
    Object *ihn_Object;
    ULONG ihn_Signals;
    ULONG ihn_Millis;
    ULONG ihn_Flags;   // MUIIHNF_
    IPTR ihn_Method;
    uint64_t ihn_Due;  // the toolkit's: when the timer runs next (ms)
};
constexpr ULONG MUIIHNF_TIMER = 0x0001;

struct MUIP_Application_AddInputHandler {
    IPTR MethodID;
    MUI_InputHandlerNode *ihnode;
};
using MUIP_Application_RemInputHandler = MUIP_Application_AddInputHandler;

// MUIM_Application_OwnsLayer: TRUE when the layer is that of one of the
// application's open windows (a drop's target test).
struct MUIP_Application_OwnsLayer {
    IPTR MethodID;
    struct Layer *layer;
};

// The class (Application.mui); made by the registry.
MUI_CustomClass *ApplicationClass_Create(void);

}  // extern "C"
