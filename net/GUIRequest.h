#pragma once
// The GUI request port: questions from network tasks to the user. A task
// that needs an answer (credentials, a cookie, a certificate) makes a
// request record, posts it to the port, and the main task opens the
// question window of its kind; the window answers the request.
//
// Requests are reference counted, so neither side can free a record the
// other still reads: the asker holds one reference from GUIRequest_New, the
// port and the window that answers hold the other from GUIRequest_Post to
// GUIRequest_Reply. A request whose asker gave up is never replied; its
// record is freed by whichever side lets go last.
//
// Two ways to wait for the answer:
// - asynchronous (the network server: it never waits for the user, least
//   of all holding the connection-list lock): GUIRequest_Post, go on with
//   other work, and collect with GUIRequest_Poll when the wake signal comes;
// - synchronous (a task that may block): GUIRequest_Ask, which waits for
//   the reply or a break signal.
//
// Threads: GUIRequest_Init, _Cleanup, _Serve, _SetHandler and _Reply in the
// main task; GUIRequest_New, _Post, _Poll, _GiveUp, _Ask, _Release, the
// accessors and GUIRequest_SignalMask in any task.

#include "platform/base/Types.h"
#include "platform/exec/MsgPort.h"
#include "platform/exec/Task.h"

// Kinds of question (gr_Kind); the main task's handlers are installed per kind.
enum GUIRequestKind : ULONG {
    GUIREQUEST_CREDENTIALS = 0,  // CredentialRequest (net/Auth.h)
    GUIREQUEST_COOKIE = 1,       // the cookie question
    GUIREQUEST_CERTIFICATE = 2,  // the certificate question
    GUIREQUEST_KIND_COUNT = 3,
};

struct GUIRequestPrivate;

// The header of every request; the fields of its kind follow it in the
// same record (a kind's record begins with a GUIRequest).
struct GUIRequest {
    Message gr_Message;   // mn_ReplyPort: the asker's port (GUIRequest_Ask) or NULL
    ULONG gr_Kind;        // GUIREQUEST_*
    ULONG gr_GaveUp;      // set by GUIRequest_GiveUp under the request's lock; read it
                          // with GUIRequest_HasGivenUp
    GUIRequestPrivate *gr_Private;  // the reference count and state; GUIRequest's own
};

// What GUIRequest_Poll says.
enum GUIRequestState : LONG {
    GUIREQUEST_PENDING = 0,   // not answered yet
    GUIREQUEST_ANSWERED = 1,  // the window answered: the answer fields are valid
    GUIREQUEST_DROPPED = 2,   // gave up, or never posted
};

// What the main task does with the requests of one kind. Registered by the
// module that owns the kind's window (the seam between the network side
// and the toolkit).
struct GUIRequestHandler {
    // Takes over the port's reference of a request whose asker has not given
    // up: opens or joins a question window, which later calls
    // GUIRequest_Reply. FALSE when no window could be made: the port then
    // replies the request at once, its answer fields as the asker left them.
    BOOL (*open)(GUIRequest *request, APTR userData);
    // Called after every serve: close the windows whose askers gave up
    // (answer them "no"). May be NULL.
    void (*rejectAbandoned)(APTR userData);
    APTR userData;
};

// Creates the port (owned by the calling task, which must be the main
// task); FALSE when no port could be made (start-up stops). A second call
// keeps the port. Main task.
[[nodiscard]] BOOL GUIRequest_Init();

// Replies every request still queued (askers see them answered, their
// fields as they left them), forgets the handlers and deletes the port.
// Requests held by windows are the windows' to answer before. Main task.
void GUIRequest_Cleanup();

// The signal of the port, for the main loop's wait; 0 before Init. Any task.
[[nodiscard]] ULONG GUIRequest_SignalMask();

// Sets (or with NULL clears) the handler of a kind; a copy is kept. Kinds
// out of range are ignored. Main task.
void GUIRequest_SetHandler(ULONG kind, const GUIRequestHandler *handler);

// Serves the port (main task, when its signal came): every queued request
// goes to its kind's handler (requests whose asker already gave up are
// dropped; kinds without handler are replied at once); then every
// handler's rejectAbandoned runs.
void GUIRequest_Serve();

// A zero-filled request record of size bytes (at least sizeof(GUIRequest))
// of the given kind, with one reference: the caller's. NULL when memory is
// out or size is too small. Any task.
[[nodiscard]] GUIRequest *GUIRequest_New(ULONG kind, ULONG size);

// Drops the caller's reference; the last one frees the record. NULL is
// ignored. Any task.
void GUIRequest_Release(GUIRequest *request);

// Posts the request to the port (asynchronous form). When it is answered,
// wakeTask (may be NULL) gets wakeSignals. The port takes a reference of
// its own; the caller keeps its reference and collects the answer with
// GUIRequest_Poll. FALSE when there is no port or the request was posted
// before: nothing was sent. Any task.
[[nodiscard]] BOOL GUIRequest_Post(GUIRequest *request, Task *wakeTask, ULONG wakeSignals);

// The state of a posted request (GUIREQUEST_PENDING, _ANSWERED, _DROPPED).
// After GUIREQUEST_ANSWERED the answer fields may be read. Any task.
[[nodiscard]] LONG GUIRequest_Poll(GUIRequest *request);

// The asker stops waiting: unless the request was already answered it is
// marked given up (never replied from now on) and the main task is
// signalled so that its window closes. Returns TRUE when the answer had
// already come (its fields are valid). The caller still releases its
// reference. Any task.
BOOL GUIRequest_GiveUp(GUIRequest *request);

// Synchronous form: posts the request with a reply port of the calling
// task and waits for the reply or one of breakSignals (normally
// SIGBREAKF_CTRL_C). A break gives up (GUIRequest_GiveUp). Returns TRUE
// when the request was answered. Never call it while holding a lock the
// main task may wait for. Any task but the main task.
BOOL GUIRequest_Ask(GUIRequest *request, ULONG breakSignals);

// TRUE when the asker gave up. Any task.
[[nodiscard]] BOOL GUIRequest_HasGivenUp(GUIRequest *request);

// The window's answer (main task): the answer fields are filled in first.
// Replies the request (or, when its asker gave up, only drops it) and lets
// go of the port's reference: the caller must not touch the request after.
void GUIRequest_Reply(GUIRequest *request);
