#include "core/MethodQueue.h"

#include <pthread.h>

#include "platform/base/Hook.h"
#include "platform/exec/Memory.h"
#include "platform/exec/NodeType.h"
#include "platform/exec/Pool.h"
#include "platform/exec/Process.h"
#include "platform/exec/Signal.h"
#include "platform/exec/SignalSemaphore.h"
#include "platform/exec/Task.h"

namespace {

constexpr IPTR kPuddleSize = 2048;
constexpr IPTR kThreshold = 1024;

IPTR forget_disposed(Hook *hook, APTR object, APTR message);

// Everything below is guarded by lock. The record lives as long as the
// process (it is never destroyed), so a task that pushes during or after
// shut-down always meets a valid semaphore.
struct QueueState {
    SignalSemaphore lock;
    Task *mainTask = nullptr;  // NULL while the queue is closed
    MinList list;
    APTR pool = nullptr;
    // A pool closed while a dispatch runs a method from it is deleted when
    // that dispatch ends, so the method's message stays valid.
    APTR retiredPool = nullptr;
    int dispatching = 0;
    Hook disposeHook{forget_disposed, nullptr};
    Hook *previousHook = nullptr;

    QueueState()
    {
        InitSemaphore(&lock);
        NewMinList(&list);
    }
};

QueueState &queue()
{
    static QueueState *state = new QueueState;
    return *state;
}

IPTR forget_disposed(Hook *hook, APTR object, APTR message)
{
    MethodQueue_Forget(static_cast<Object *>(object));
    // Chain to whoever had the hook before us.
    Hook *previous = queue().previousHook;
    return previous ? CallHookPkt(previous, object, message) : 0;
}

IPTR entry_size(LONG count) { return sizeof(MethodQueueEntry) + IPTR(count) * sizeof(IPTR); }

IPTR *entry_words(MethodQueueEntry *entry) { return reinterpret_cast<IPTR *>(entry + 1); }

MethodQueueSyncEntry *as_sync(MethodQueueEntry *entry)
{
    return reinterpret_cast<MethodQueueSyncEntry *>(entry);
}

void answer(MethodQueueSyncEntry *sync, IPTR result)
{
    sync->ms_Result = result;
    // The entry lives on the waiting caller's stack: untouched after this.
    ReplyMsg(&sync->ms_Reply);
}

// Waits on the caller's own port until the main task replied reply, and
// takes exactly that message off the port; other messages stay queued for
// their reader, with the port's signal raised again for them.
void wait_for_reply(MsgPort *port, Message *reply)
{
    const ULONG signal = 1u << port->mp_SigBit;
    for (;;) {
        pthread_mutex_lock(&port->mp_Lock);
        bool replied = reply->mn_Node.ln_Type == NT_REPLYMSG;
        if (replied)
            Remove(&reply->mn_Node);
        bool others = !IsListEmpty(&port->mp_MsgList);
        pthread_mutex_unlock(&port->mp_Lock);
        if (replied) {
            if (others)
                SetSignal(signal, signal);
            return;
        }
        Wait(signal);
    }
}

}  // namespace

APTR MethodQueue_Init()
{
    QueueState &q = queue();
    ObtainSemaphore(&q.lock);
    if (!q.mainTask) {
        q.pool = CreatePool(MEMF_ANY, kPuddleSize, kThreshold);
        if (q.pool) {
            NewMinList(&q.list);
            q.mainTask = FindTask(nullptr);
            q.previousHook = Intuition_SetDisposeHook(&q.disposeHook);
        }
    }
    APTR pool = q.pool;
    ReleaseSemaphore(&q.lock);
    return pool;
}

void MethodQueue_Exit()
{
    QueueState &q = queue();
    ObtainSemaphore(&q.lock);
    if (q.mainTask) {
        q.mainTask = nullptr;
        // Asynchronous entries go with the pool; synchronous callers learn
        // that their call will not run.
        while (MinNode *node = RemHeadMinList(&q.list)) {
            auto *entry = reinterpret_cast<MethodQueueEntry *>(node);
            if (entry->mq_Count < 0)
                answer(as_sync(entry), METHODQUEUE_NOT_RUN);
        }
        if (q.dispatching > 0 && !q.retiredPool)
            q.retiredPool = q.pool;
        else
            DeletePool(q.pool);
        q.pool = nullptr;
        Intuition_SetDisposeHook(q.previousHook);
        q.previousHook = nullptr;
    }
    ReleaseSemaphore(&q.lock);
}

BOOL MethodQueue_PushA(Object *obj, LONG count, const IPTR *words)
{
    if (!obj || count < 1 || !words)
        return FALSE;
    QueueState &q = queue();
    ObtainSemaphore(&q.lock);
    Task *mainTask = q.mainTask;
    BOOL queued = FALSE;
    if (mainTask) {
        auto *entry = static_cast<MethodQueueEntry *>(AllocPooled(q.pool, entry_size(count)));
        if (entry) {
            queued = TRUE;
            entry->mq_Count = count;
            entry->mq_Object = obj;
            IPTR *to = entry_words(entry);
            for (LONG i = 0; i < count; i++)
                to[i] = words[i];
            AddTailMinList(&q.list, &entry->mq_Link);
        }
    }
    ReleaseSemaphore(&q.lock);
    // Also when the allocation failed: the main task then finds nothing.
    if (mainTask)
        Signal(mainTask, SIGBREAKF_CTRL_E);
    return queued;
}

IPTR MethodQueue_PushSync(Object *obj, Msg message)
{
    if (!obj || !message)
        return METHODQUEUE_NOT_RUN;
    QueueState &q = queue();
    Task *self = FindTask(nullptr);
    MsgPort *port = reinterpret_cast<Process *>(self)->pr_MsgPort;

    ObtainSemaphore(&q.lock);
    Task *mainTask = q.mainTask;
    if (!mainTask || (self != mainTask && !port)) {
        ReleaseSemaphore(&q.lock);
        return METHODQUEUE_NOT_RUN;
    }
    if (self == mainTask) {
        ReleaseSemaphore(&q.lock);
        return DoMethodA(obj, message);
    }
    MethodQueueSyncEntry entry{};
    entry.ms_Entry.mq_Count = -1;
    entry.ms_Entry.mq_Object = obj;
    entry.ms_Message = message;
    entry.ms_Result = METHODQUEUE_NOT_RUN;
    entry.ms_Reply.mn_Node.ln_Type = NT_MESSAGE;
    entry.ms_Reply.mn_ReplyPort = port;
    entry.ms_Reply.mn_Length = sizeof entry;
    AddTailMinList(&q.list, &entry.ms_Entry.mq_Link);
    ReleaseSemaphore(&q.lock);

    Signal(mainTask, SIGBREAKF_CTRL_E);
    wait_for_reply(port, &entry.ms_Reply);
    return entry.ms_Result;
}

void MethodQueue_Forget(Object *obj) { MethodQueue_ForgetReleasing(obj, nullptr); }

void MethodQueue_ForgetReleasing(Object *obj, void (*release)(const IPTR *words, LONG count))
{
    if (!obj)
        return;
    QueueState &q = queue();
    ObtainSemaphore(&q.lock);
    for (MinNode *node = MinListFirst(&q.list); node; node = MinListNext(node)) {
        auto *entry = reinterpret_cast<MethodQueueEntry *>(node);
        if (entry->mq_Object != obj)
            continue;
        if (release && entry->mq_Count > 0)
            release(entry_words(entry), entry->mq_Count);
        entry->mq_Object = nullptr;
    }
    ReleaseSemaphore(&q.lock);
}

void MethodQueue_Dispatch()
{
    QueueState &q = queue();
    ObtainSemaphore(&q.lock);
    q.dispatching++;
    ReleaseSemaphore(&q.lock);

    // The entry handled last is freed in the next pass, under the same hold
    // that takes the next one off the list.
    MethodQueueEntry *previous = nullptr;
    APTR previousPool = nullptr;
    for (;;) {
        ObtainSemaphore(&q.lock);
        if (previous && previousPool == q.pool)
            FreePooled(q.pool, previous, entry_size(previous->mq_Count));
        previous = nullptr;
        MinNode *node = q.mainTask ? RemHeadMinList(&q.list) : nullptr;
        auto *entry = reinterpret_cast<MethodQueueEntry *>(node);
        Object *obj = entry ? entry->mq_Object : nullptr;
        APTR pool = q.pool;
        ReleaseSemaphore(&q.lock);
        if (!entry)
            break;

        if (entry->mq_Count >= 0) {
            if (obj)
                DoMethodA(obj, reinterpret_cast<Msg>(entry_words(entry)));
            previous = entry;
            previousPool = pool;
        } else {
            MethodQueueSyncEntry *sync = as_sync(entry);
            answer(sync, obj ? DoMethodA(obj, sync->ms_Message) : METHODQUEUE_NOT_RUN);
        }
    }

    ObtainSemaphore(&q.lock);
    if (--q.dispatching == 0 && q.retiredPool) {
        DeletePool(q.retiredPool);
        q.retiredPool = nullptr;
    }
    ReleaseSemaphore(&q.lock);
}
