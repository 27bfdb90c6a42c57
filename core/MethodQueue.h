#pragma once
// The cross-task method queue: objects live in the main task and are
// touched only there, so other tasks (network server, resolvers, pruner,
// decoders, plug-ins) queue method calls here; the main task runs them in
// arrival order from its loop (MethodQueue_Dispatch). A synchronous variant
// waits for the method's result.
//
// Threads and locks: one semaphore guards the list, every entry's target
// and the pool, and the open/closed state: a push either lands before
// MethodQueue_Exit or is dropped, never in between. Methods run in the main
// task outside the semaphore, so a method may push again. Ctrl-E wakes the
// main task for every push.
//
// Life: closed -> MethodQueue_Init (start-up) -> open -> MethodQueue_Exit
// (first step of shut-down) -> closed. While open, every object that is
// disposed is forgotten first (the object system's dispose hook).

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/exec/MsgPort.h"
#include "platform/intuition/Object.h"

// One queued call. An asynchronous entry is followed by mq_Count method
// words (the method identifier first) and lives in the queue's pool; a
// synchronous entry (mq_Count -1) is a MethodQueueSyncEntry on the waiting
// caller's stack and is never freed by the queue.
struct MethodQueueEntry {
    MinNode mq_Link;
    LONG mq_Count;      // method words that follow, or -1 for a synchronous call
    Object *mq_Object;  // the target; NULL once forgotten
};

struct MethodQueueSyncEntry {
    MethodQueueEntry ms_Entry;
    Msg ms_Message;     // the caller's method message
    IPTR ms_Result;     // the method's answer, or METHODQUEUE_NOT_RUN
    Message ms_Reply;   // replied to the caller's process port once answered
};

// The answer of a synchronous call that did not run (queue closed, target
// forgotten). A method whose own answer is -1 cannot be told from it.
constexpr IPTR METHODQUEUE_NOT_RUN = IPTR(-1);

// Opens the queue with the calling task as the main task and installs the
// dispose hook. Returns the queue's pool, or NULL when it could not be made
// (start-up stops). Calling it while open returns the pool again. Main task.
[[nodiscard]] APTR MethodQueue_Init();

// Closes the queue: waiting synchronous calls are answered with
// METHODQUEUE_NOT_RUN, queued calls dropped, the pool deleted. Afterwards
// every push is dropped at once. Main task; closing a closed queue does
// nothing.
void MethodQueue_Exit();

// Queues the call {words[0] .. words[count-1]} (words[0] the method
// identifier) on obj and signals the main task with Ctrl-E. Dropped when
// the queue is closed, count < 1, obj is NULL or memory is short. The words
// are copied. Any task, the main task too (the call then runs at the next
// dispatch). TRUE when the call was queued.
BOOL MethodQueue_PushA(Object *obj, LONG count, const IPTR *words);

// As MethodQueue_PushA with the words as arguments: count, then word1 ...
// wordN. A count larger than the words given is cut to them.
template <typename... Words>
inline BOOL MethodQueue_Push(Object *obj, LONG count, Words... words)
{
    const IPTR list[] = {intuition_detail::to_word(words)..., 0};
    LONG given = LONG(sizeof...(Words));
    return MethodQueue_PushA(obj, count < given ? count : given, list);
}

// Runs the method message on obj in the main task and returns its answer.
// From the main task the method runs at once. From another task the call is
// queued and the caller waits on its process port until the main task ran
// it; METHODQUEUE_NOT_RUN when the queue is (or becomes) closed or the
// object was forgotten first. The caller must not hold a lock the main task
// may wait for.
IPTR MethodQueue_PushSync(Object *obj, Msg message);

// No pending call reaches obj afterwards: queued asynchronous calls are
// skipped, synchronous ones answered with METHODQUEUE_NOT_RUN. Any task.
void MethodQueue_Forget(Object *obj);

// The same, calling release(words, count) first for each queued
// asynchronous call that is dropped, so a call that owns what its words
// point at can free it. release runs with the queue held: it must not push.
void MethodQueue_ForgetReleasing(Object *obj, void (*release)(const IPTR *words, LONG count));

// Runs every queued call, in order, including calls pushed while it runs.
// Main task only.
void MethodQueue_Dispatch();
