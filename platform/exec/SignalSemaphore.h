#pragma once
// Signal semaphores: a lock that its exclusive owner may obtain again
// (nested), and that many tasks may hold shared at once. A task holding it
// shared may obtain it shared again even while an exclusive request waits;
// an exclusive owner that asks for it shared gets it as one more exclusive
// nesting. Every Obtain or successful Attempt is matched by one Release, in
// reverse order. Any thread may call these; the owner is the calling task.
//
// The record may live anywhere (static, inside another record, cleared
// memory): InitSemaphore makes it ready; it needs no destruction.

#include <pthread.h>

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/exec/Task.h"

struct SignalSemaphore {
    Node ss_Link;              // ln_Name/ln_Pri for the owner's use
    Task *ss_Owner;            // exclusive owner; NULL when none
    LONG ss_NestCount;         // nesting of the exclusive owner
    LONG ss_SharedCount;       // shared holds of all tasks, nestings included
    LONG ss_QueueCount;        // exclusive requests waiting
    pthread_mutex_t ss_Lock;   // guards the fields above
    pthread_cond_t ss_Changed; // broadcast when a hold ends
};

void InitSemaphore(SignalSemaphore *semaphore);

// Exclusive: waits until no other task holds it. A task that holds it shared
// and asks for it exclusively waits until it is the only holder.
void ObtainSemaphore(SignalSemaphore *semaphore);
// Shared: waits while another task owns it exclusively or waits for that.
void ObtainSemaphoreShared(SignalSemaphore *semaphore);
// As the Obtain calls, without waiting: TRUE when obtained.
[[nodiscard]] BOOL AttemptSemaphore(SignalSemaphore *semaphore);
[[nodiscard]] BOOL AttemptSemaphoreShared(SignalSemaphore *semaphore);
// Ends the calling task's latest hold.
void ReleaseSemaphore(SignalSemaphore *semaphore);
