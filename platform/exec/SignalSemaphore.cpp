#include "platform/exec/SignalSemaphore.h"

#include <cstdio>

#include "platform/exec/ExecInternal.h"

// Each task counts its own shared holds (in its control block, touched only
// by its thread), so a nested shared request is recognised and granted even
// while an exclusive request waits, which would otherwise deadlock.

namespace {

Task *self() { return &execint::current()->pr_Task; }

TaskInternal::SharedHold *find_hold(Task *task, SignalSemaphore *semaphore)
{
    for (TaskInternal::SharedHold &h : task->tc_Internal->sharedHolds) {
        if (h.semaphore == semaphore) return &h;
    }
    return nullptr;
}

void add_shared(Task *task, SignalSemaphore *semaphore)
{
    ++semaphore->ss_SharedCount;
    if (TaskInternal::SharedHold *h = find_hold(task, semaphore)) {
        ++h->count;
    } else {
        task->tc_Internal->sharedHolds.push_back({semaphore, 1});
    }
}

LONG own_shared(Task *task, SignalSemaphore *semaphore)
{
    TaskInternal::SharedHold *h = find_hold(task, semaphore);
    return h ? h->count : 0;
}

// Exclusive is free for task when nobody owns it and every shared hold is
// the task's own.
bool exclusive_free(SignalSemaphore *s, Task *task)
{
    return s->ss_Owner == nullptr && s->ss_SharedCount == own_shared(task, s);
}

// Shared is free for a task without holds when nobody owns it and no
// exclusive request waits (so a stream of readers cannot starve a writer).
bool shared_free(SignalSemaphore *s) { return s->ss_Owner == nullptr && s->ss_QueueCount == 0; }

void take_exclusive(SignalSemaphore *s, Task *task)
{
    s->ss_Owner = task;
    s->ss_NestCount = 1;
}

struct Locked {
    SignalSemaphore *s;
    explicit Locked(SignalSemaphore *semaphore) : s(semaphore) { pthread_mutex_lock(&s->ss_Lock); }
    ~Locked() { pthread_mutex_unlock(&s->ss_Lock); }
};

}  // namespace

void InitSemaphore(SignalSemaphore *semaphore)
{
    semaphore->ss_Link.ln_Succ = nullptr;
    semaphore->ss_Link.ln_Pred = nullptr;
    semaphore->ss_Link.ln_Type = NT_SIGNALSEM;
    semaphore->ss_Owner = nullptr;
    semaphore->ss_NestCount = 0;
    semaphore->ss_SharedCount = 0;
    semaphore->ss_QueueCount = 0;
    pthread_mutex_init(&semaphore->ss_Lock, nullptr);
    pthread_cond_init(&semaphore->ss_Changed, nullptr);
}

void ObtainSemaphore(SignalSemaphore *semaphore)
{
    Task *task = self();
    Locked locked(semaphore);
    if (semaphore->ss_Owner == task) {
        ++semaphore->ss_NestCount;
        return;
    }
    ++semaphore->ss_QueueCount;
    while (!exclusive_free(semaphore, task)) pthread_cond_wait(&semaphore->ss_Changed, &semaphore->ss_Lock);
    --semaphore->ss_QueueCount;
    take_exclusive(semaphore, task);
}

void ObtainSemaphoreShared(SignalSemaphore *semaphore)
{
    Task *task = self();
    Locked locked(semaphore);
    if (semaphore->ss_Owner == task) {
        ++semaphore->ss_NestCount;
        return;
    }
    if (own_shared(task, semaphore) == 0) {
        while (!shared_free(semaphore)) pthread_cond_wait(&semaphore->ss_Changed, &semaphore->ss_Lock);
    }
    add_shared(task, semaphore);
}

BOOL AttemptSemaphore(SignalSemaphore *semaphore)
{
    Task *task = self();
    Locked locked(semaphore);
    if (semaphore->ss_Owner == task) {
        ++semaphore->ss_NestCount;
        return TRUE;
    }
    if (!exclusive_free(semaphore, task)) return FALSE;
    take_exclusive(semaphore, task);
    return TRUE;
}

BOOL AttemptSemaphoreShared(SignalSemaphore *semaphore)
{
    Task *task = self();
    Locked locked(semaphore);
    if (semaphore->ss_Owner == task) {
        ++semaphore->ss_NestCount;
        return TRUE;
    }
    if (own_shared(task, semaphore) == 0 && !shared_free(semaphore)) return FALSE;
    add_shared(task, semaphore);
    return TRUE;
}

void ReleaseSemaphore(SignalSemaphore *semaphore)
{
    Task *task = self();
    Locked locked(semaphore);
    if (semaphore->ss_Owner == task) {
        if (--semaphore->ss_NestCount == 0) {
            semaphore->ss_Owner = nullptr;
            pthread_cond_broadcast(&semaphore->ss_Changed);
        }
        return;
    }
    std::vector<TaskInternal::SharedHold> &holds = task->tc_Internal->sharedHolds;
    for (auto it = holds.begin(); it != holds.end(); ++it) {
        if (it->semaphore != semaphore) continue;
        if (--it->count == 0) holds.erase(it);
        --semaphore->ss_SharedCount;
        // Exclusive requests wait for the shared count to fall; shared ones
        // for the owner to go, which this release does not change.
        if (semaphore->ss_QueueCount > 0) pthread_cond_broadcast(&semaphore->ss_Changed);
        return;
    }
    std::fputs("exec: ReleaseSemaphore by a task that does not hold it\n", stderr);
}
