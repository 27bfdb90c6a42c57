/*
 * Carries questions from any task to the main task over one message port and brings the outcome
 * back. Posting adds a reference for the port's side, and GUIRequest_Reply is where that reference
 * ends, whether the question was answered, refused by its handler or abandoned. Each record has
 * its own lock for its state, so an answer and a give-up that race are settled by whichever takes
 * it first. Where both locks are needed, the port lock is taken before the request's.
 */
#include "net/GUIRequest.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/exec/Signal.h"

// Life of a request: NEW until posted; POSTED while the port or a window
// holds it; then ANSWERED (replied) or DROPPED (its asker gave up, or it was
// never posted).
enum class RequestState { New, Posted, Answered, Dropped };

// Built separately because the record comes from calloc, which runs no constructors, and the mutex
// needs one. The count starts at 1 for the caller of GUIRequest_New.
struct GUIRequestPrivate {
    std::mutex lock;  // guards everything here and gr_GaveUp
    int references = 1;
    RequestState state = RequestState::New;
    Task *wakeTask = nullptr;
    ULONG wakeSignals = 0;
};

namespace {

std::mutex g_portLock;  // guards g_port against a post racing the clean-up
MsgPort *g_port = nullptr;
std::atomic<ULONG> g_signalMask{0};  // written by the main task, read by askers
// Has no lock, as only main task functions touch it.
GUIRequestHandler g_handlers[GUIREQUEST_KIND_COUNT];

// The cast holds only while gr_Message is the first member of GUIRequest.
GUIRequest *request_of(Message *message) { return reinterpret_cast<GUIRequest *>(message); }

// Called once the last reference is gone and the lock released. The private part is deleted first,
// since the wipe also clears the pointer to it; mn_Length covers the whole record, including the
// fields of its kind.
void free_request(GUIRequest *request)
{
    delete request->gr_Private;
    // Answers may hold credentials.
    explicit_bzero(request, request->gr_Message.mn_Length);
    free(request);
}

}  // namespace

BOOL GUIRequest_Init()
{
    std::lock_guard<std::mutex> guard(g_portLock);
    if (g_port)
        return TRUE;
    g_port = CreateMsgPort();
    if (!g_port)
        return FALSE;
    g_signalMask = 1u << g_port->mp_SigBit;
    return TRUE;
}

void GUIRequest_Cleanup()
{
    MsgPort *port;
    {
        // The port is unhooked before the queue is drained: a later post finds no port and fails,
        // instead of landing on one about to be deleted.
        std::lock_guard<std::mutex> guard(g_portLock);
        port = g_port;
        g_port = nullptr;
    }
    for (auto &handler : g_handlers)
        handler = GUIRequestHandler{};
    if (!port)
        return;
    while (Message *message = GetMsg(port)) {
        GUIRequest_Reply(request_of(message));
    }
    DeleteMsgPort(port);
    g_signalMask = 0;
}

ULONG GUIRequest_SignalMask() { return g_signalMask; }

void GUIRequest_SetHandler(ULONG kind, const GUIRequestHandler *handler)
{
    if (kind >= GUIREQUEST_KIND_COUNT)
        return;
    g_handlers[kind] = handler ? *handler : GUIRequestHandler{};
}

void GUIRequest_Serve()
{
    MsgPort *port = g_port;  // only the main task changes it
    if (!port)
        return;
    while (Message *message = GetMsg(port)) {
        GUIRequest *request = request_of(message);
        // Only an early way out. The asker may still give up right after this test, so
        // GUIRequest_Reply checks again under the lock.
        if (GUIRequest_HasGivenUp(request)) {
            GUIRequest_Reply(request);  // only drops it
            continue;
        }
        const GUIRequestHandler *handler = request->gr_Kind < GUIREQUEST_KIND_COUNT ? &g_handlers[request->gr_Kind]
                                                                                   : nullptr;
        // When open returns TRUE the port's reference has passed to the window, and the request
        // must not be touched here any more.
        if (!handler || !handler->open || !handler->open(request, handler->userData))
            GUIRequest_Reply(request);
    }
    // Runs even when the queue was empty, because GUIRequest_GiveUp raises the port's signal
    // without sending a message.
    for (const GUIRequestHandler &handler : g_handlers) {
        if (handler.rejectAbandoned)
            handler.rejectAbandoned(handler.userData);
    }
}

GUIRequest *GUIRequest_New(ULONG kind, ULONG size)
{
    // mn_Length has 16 bits: a larger size would be cut, and free_request would then wipe too
    // little.
    if (size < sizeof(GUIRequest) || size > 0xFFFF)
        return nullptr;
    auto *request = static_cast<GUIRequest *>(calloc(1, size));
    if (!request)
        return nullptr;
    request->gr_Private = new (std::nothrow) GUIRequestPrivate;
    if (!request->gr_Private) {
        free(request);
        return nullptr;
    }
    request->gr_Kind = kind;
    request->gr_Message.mn_Length = UWORD(size);
    return request;
}

void GUIRequest_Release(GUIRequest *request)
{
    if (!request)
        return;
    bool last;
    {
        std::lock_guard<std::mutex> guard(request->gr_Private->lock);
        // The outcome is noted under the lock but acted on after it is released, because
        // free_request destroys the mutex.
        last = --request->gr_Private->references == 0;
    }
    if (last)
        free_request(request);
}

BOOL GUIRequest_Post(GUIRequest *request, Task *wakeTask, ULONG wakeSignals)
{
    if (!request)
        return FALSE;
    // Held until after PutMsg, so that GUIRequest_Cleanup cannot delete the port between the test
    // and the put.
    std::lock_guard<std::mutex> portGuard(g_portLock);
    if (!g_port)
        return FALSE;
    GUIRequestPrivate *state = request->gr_Private;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        if (state->state != RequestState::New || request->gr_GaveUp)
            return FALSE;
        // State and reference must be in place before PutMsg, as the main task may reply at once.
        // A reply that still found New would skip the answer and release the asker's own
        // reference.
        state->state = RequestState::Posted;
        state->references++;
        state->wakeTask = wakeTask;
        state->wakeSignals = wakeSignals;
    }
    PutMsg(g_port, &request->gr_Message);
    return TRUE;
}

LONG GUIRequest_Poll(GUIRequest *request)
{
    if (!request)
        return GUIREQUEST_DROPPED;
    std::lock_guard<std::mutex> guard(request->gr_Private->lock);
    switch (request->gr_Private->state) {
    case RequestState::Answered:
        return GUIREQUEST_ANSWERED;
    case RequestState::Posted:
        // A request given up counts as dropped at once, even while a window still holds it.
        return request->gr_GaveUp ? GUIREQUEST_DROPPED : GUIREQUEST_PENDING;
    default:
        return GUIREQUEST_DROPPED;
    }
}

BOOL GUIRequest_GiveUp(GUIRequest *request)
{
    if (!request)
        return FALSE;
    bool posted;
    {
        std::lock_guard<std::mutex> guard(request->gr_Private->lock);
        if (request->gr_Private->state == RequestState::Answered)
            return TRUE;
        // Also set on a request not yet posted, which makes a later GUIRequest_Post refuse it.
        request->gr_GaveUp = 1;
        posted = request->gr_Private->state == RequestState::Posted;
    }
    // The main task closes the window at its next serve.
    ULONG mask = g_signalMask;
    if (posted && mask)
        Signal(Exec_MainTask(), mask);
    return FALSE;
}

BOOL GUIRequest_Ask(GUIRequest *request, ULONG breakSignals)
{
    if (!request)
        return FALSE;
    MsgPort *reply = CreateMsgPort();
    if (!reply)
        return FALSE;
    // Set before posting, because the reply can come before GUIRequest_Post returns.
    request->gr_Message.mn_ReplyPort = reply;
    BOOL answered = FALSE;
    if (GUIRequest_Post(request, nullptr, 0)) {
        const ULONG replySignal = 1u << reply->mp_SigBit;
        for (;;) {
            // Tested before each Wait, so a signal without a reply merely leads to another round.
            if (Message_IsReplied(&request->gr_Message)) {
                answered = GUIRequest_Poll(request) == GUIREQUEST_ANSWERED;
                break;
            }
            ULONG got = Wait(replySignal | breakSignals);
            // When a break and the reply arrive together the reply wins: the next round collects
            // it.
            if ((got & breakSignals) && !Message_IsReplied(&request->gr_Message)) {
                // The answer may still slip in after the test above; GUIRequest_GiveUp then
                // returns TRUE and it counts.
                answered = GUIRequest_GiveUp(request);
                break;
            }
        }
    }
    // Once given up nothing is put to the port any more, so it may go; a
    // reply that came is taken off it first.
    while (GetMsg(reply)) {
    }
    request->gr_Message.mn_ReplyPort = nullptr;
    DeleteMsgPort(reply);
    return answered;
}

BOOL GUIRequest_HasGivenUp(GUIRequest *request)
{
    if (!request)
        return FALSE;
    std::lock_guard<std::mutex> guard(request->gr_Private->lock);
    return request->gr_GaveUp ? TRUE : FALSE;
}

void GUIRequest_Reply(GUIRequest *request)
{
    if (!request)
        return;
    GUIRequestPrivate *state = request->gr_Private;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        if (state->state == RequestState::Posted) {
            // No ReplyMsg here: the asker may already have deleted its reply port.
            if (request->gr_GaveUp) {
                state->state = RequestState::Dropped;
            } else {
                state->state = RequestState::Answered;
                // Under the lock: the asker cannot give up and delete its
                // reply port meanwhile.
                ReplyMsg(&request->gr_Message);
                if (state->wakeTask && state->wakeSignals)
                    Signal(state->wakeTask, state->wakeSignals);
            }
        }
    }
    // Must stay outside the locked block: GUIRequest_Release takes the same lock, which is not
    // recursive, and may free it.
    GUIRequest_Release(request);
}
