#pragma once
// One running instance per application base: the first application with
// MUIA_Application_SingleTask listens on a Unix socket
// "<runtime dir>/trevane/<base>.single" (the drawer of mode 0700, owned by
// the user; the runtime dir is $XDG_RUNTIME_DIR, else /tmp/trevane-<uid>);
// a later one with the same base finds it, tells it "DOUBLESTART" and
// fails. Peers of another user are refused on both sides.
// Main task only.

#include "platform/base/Types.h"

extern "C" {

// What MUI_ClaimInstance answers.
constexpr LONG MUI_INSTANCE_FIRST = 0;    // we listen now (*listenFd set)
constexpr LONG MUI_INSTANCE_SECOND = 1;   // another instance runs and was told
constexpr LONG MUI_INSTANCE_UNUSED = 2;   // no check possible (bad base, no drawer): run alone

LONG MUI_ClaimInstance(CONST_STRPTR base, int *listenFd);

// Takes the waiting connections of the listening socket; answers how many
// of them were a second start of the same user.
ULONG MUI_AcceptInstances(int listenFd);

// Stops listening and removes the socket file.
void MUI_ReleaseInstance(CONST_STRPTR base, int listenFd);

}  // extern "C"
