#pragma once
// The cookie question: a request that carries one parsed cookie to the
// user and its answer back. Nobody waits for the user while holding a lock:
// the asker posts the request (Cookie_AskUser) and goes on; the answer
// arrives later from the main task and stores the cookie when it is
// "allow". An asker that wants the answer before it goes on (a connection
// whose next request should carry the cookie) keeps a reference, is
// signalled when the answer is there, and collects it with
// CookieRequest_Poll.
//
// How the request reaches the user is a hook (Cookie_SetAskHook) that the
// main task registers: it hands the request to the GUI request port, whose
// server opens the question window (CookieWindow_Open). Until a hook is
// registered every question is answered at once with "reject", as when the
// window cannot be made.
//
// Life: a request is reference counted. Cookie_ParseSetCookie makes it
// (one reference for itself, one for the asker if it wants one);
// Cookie_AskUser gives one to the hook; each holder ends with
// CookieRequest_Release. A request whose asker gave up stays valid for the
// window until the window lets go of it.
//
// Threads: every function may be called from any task; the texts of a
// request never change after it was made.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/base/Types.h"
#include "platform/exec/Task.h"

struct Cookie;
struct CookieRequest;

// The answer values, and what CookieRequest_Poll says before there is one.
constexpr LONG COOKIE_ANSWER_REJECT = 0;
constexpr LONG COOKIE_ANSWER_ALLOW = 1;
constexpr LONG COOKIE_ANSWER_PENDING = -1;

// What an asker of Cookie_ParseSetCookie gives and gets.
struct CookieAsker {
    Task *ca_Task;               // signalled with ca_Signals once answered; NULL: nobody
    ULONG ca_Signals;
    CookieRequest *ca_Request;   // out: the asker's reference, or NULL when no
                                 // question was posted
};

struct CookieRequest {
    // The question as the window shows it. Texts from outside, kept as
    // they came; CookieRequest_BuildText neutralises their escape codes.
    std::string cr_Name;
    std::string cr_Value;
    std::string cr_Domain;   // the Domain attribute, empty when none
    std::string cr_Path;     // the Path attribute, empty when none
    std::string cr_Comment;  // the Comment attribute, empty when none
    std::string cr_Server;   // the host that sets the cookie
    int64_t cr_Expiry;       // program time; 0: a session cookie
    BOOL cr_Secure;

    // The state, behind cr_Lock.
    std::mutex cr_Lock;
    LONG cr_Answer;          // COOKIE_ANSWER_PENDING until answered
    BOOL cr_GaveUp;          // the asker stopped waiting; the answer is then "reject"
    Cookie *cr_Cookie;       // the record stored on "allow", owned until then
    Task *cr_WakeTask;
    ULONG cr_WakeSignals;
    std::atomic<LONG> cr_References;
    APTR cr_PortData;        // the ask hook's own (its GUI request record, say);
                             // NULL until the hook sets it
};

// The ways to the user. ask takes a reference to the request (it must end
// it with CookieRequest_Release once the request is answered) and returns
// TRUE when the question went out; FALSE: it did not, and the request is
// answered with "reject" at once. abandoned is told when an asker gave up,
// so that the main task closes the window (CookieWindow_RejectAbandoned).
// Neither may wait for the user. Set from the main task; ask NULL removes
// the hook.
using CookieAskFunction = BOOL (*)(CookieRequest *request, APTR userData);
using CookieAbandonFunction = void (*)(CookieRequest *request, APTR userData);
void Cookie_SetAskHook(CookieAskFunction ask, CookieAbandonFunction abandoned, APTR userData);

// A new request for a parsed cookie (the request takes record over, NULL
// allowed), with one reference. NULL when memory runs out (record is then
// freed).
[[nodiscard]] CookieRequest *CookieRequest_New(Cookie *record);

// One more reference; returns request.
CookieRequest *CookieRequest_Retain(CookieRequest *request);

// Ends one reference; the last one frees the request (and a cookie that was
// not stored). NULL is accepted.
void CookieRequest_Release(CookieRequest *request);

// The network side of the question: sends the request through the hook and
// returns COOKIE_ANSWER_PENDING, or the answer when it came at once (no
// hook, the hook could not send it). Never waits for the user.
LONG Cookie_AskUser(CookieRequest *request);

// The user's answer (the window, in the main task): the first answer wins;
// "allow" stores the cookie unless the asker gave up; the asker is
// signalled. Returns the answer that stands.
LONG CookieRequest_Answer(CookieRequest *request, LONG answer);

// The answer so far: COOKIE_ANSWER_PENDING, COOKIE_ANSWER_ALLOW or
// COOKIE_ANSWER_REJECT.
[[nodiscard]] LONG CookieRequest_Poll(CookieRequest *request);

// The asker stops waiting (its transfer ended): the question is to be
// closed with "reject"; the abandon hook is told. Later answers store
// nothing. The asker still ends its reference with CookieRequest_Release.
void CookieRequest_Abandon(CookieRequest *request);

// TRUE when the asker gave up and the request is still unanswered (what
// CookieWindow_RejectAbandoned looks for).
[[nodiscard]] BOOL CookieRequest_IsAbandoned(CookieRequest *request);

// The way through the GUI request port (net/GUIRequest.h). The module of
// the question window registers, in the main task, both halves together:
//     Cookie_SetAskHook(CookieRequest_PostToGUIPort, CookieRequest_WakeGUIPort, NULL);
//     GUIRequest_SetHandler(GUIREQUEST_COOKIE, &its handler);
// PostToGUIPort wraps the request in a CookieGUIRequest (kind
// GUIREQUEST_COOKIE) that holds the hook's reference and posts it; the
// asker side lets go of the wrapper at once, so only the port and the
// window hold it. WakeGUIPort signals the main task when an asker gave up,
// so that the serve runs the handler's rejectAbandoned. The handler's open
// takes the wrapper, reads the question with CookieRequest_FromGUIRequest
// and ends it with CookieRequest_AnswerGUIRequest (also at once, with
// "reject", when no window can be made or the asker gave up, and for every
// open window whose request CookieRequest_IsAbandoned). A kind-1 request
// that the port replies without the handler (no handler, open FALSE,
// GUIRequest_Cleanup) is never answered: register both halves or neither.
struct GUIRequest;
struct CookieGUIRequest;

// The ask hook for the port: FALSE when the wrapper could not be made or
// posted (no port). Any task.
BOOL CookieRequest_PostToGUIPort(CookieRequest *request, APTR userData);

// The abandon hook for the port: signals the main task with the port's
// signal. Any task.
void CookieRequest_WakeGUIPort(CookieRequest *request, APTR userData);

// The cookie request inside a kind-1 wrapper; NULL for another kind or
// once it was answered. Main task.
[[nodiscard]] CookieRequest *CookieRequest_FromGUIRequest(GUIRequest *request);

// Answers the cookie request of the wrapper (CookieRequest_Answer), lets
// go of the hook's reference and replies the wrapper (GUIRequest_Reply):
// the caller must not touch request afterwards. Main task.
void CookieRequest_AnswerGUIRequest(GUIRequest *request, LONG answer);

// The question's text for the window, from the catalog lines: server,
// name and data (30 characters), where the cookie is sent, when it
// expires, over which links, and the comment. The outside texts have their
// escape characters taken out, so they show literally.
void CookieRequest_BuildText(const CookieRequest *request, std::string &out);
