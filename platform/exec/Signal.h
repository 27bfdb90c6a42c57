#pragma once
// Signals: 32 bits a task. Bits 12 to 15 are the break signals, allocated in
// every task from the start; the other 28 bits are handed out by AllocSignal
// (message ports take one each). Signal may be sent from any thread; the
// others act on the calling task.

#include <poll.h>

#include "platform/base/Types.h"
#include "platform/exec/Task.h"

constexpr LONG SIGBREAKB_CTRL_C = 12;
constexpr LONG SIGBREAKB_CTRL_D = 13;
constexpr LONG SIGBREAKB_CTRL_E = 14;
constexpr LONG SIGBREAKB_CTRL_F = 15;
constexpr ULONG SIGBREAKF_CTRL_C = 1u << SIGBREAKB_CTRL_C;
constexpr ULONG SIGBREAKF_CTRL_D = 1u << SIGBREAKB_CTRL_D;
constexpr ULONG SIGBREAKF_CTRL_E = 1u << SIGBREAKB_CTRL_E;
constexpr ULONG SIGBREAKF_CTRL_F = 1u << SIGBREAKB_CTRL_F;
constexpr ULONG SIGBREAKF_ALL = SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D | SIGBREAKF_CTRL_E | SIGBREAKF_CTRL_F;

// Allocates a signal of the calling task: the given bit (0..31) or, with -1,
// any free one (highest first). The bit starts cleared. Returns the bit, or
// -1 when it is taken (or a break signal) or none is free.
[[nodiscard]] BYTE AllocSignal(LONG signalNumber);

// Frees a signal of the calling task; -1 and the break signals are ignored.
void FreeSignal(LONG signalNumber);

// Sets the signals in mask in the task and wakes it when it waits for any of
// them. task NULL is ignored. Any thread may call it.
void Signal(Task *task, ULONG signals);

// Changes the calling task's signals under mask to newSignals and returns
// all its signals as they were before.
ULONG SetSignal(ULONG newSignals, ULONG mask);

// Returns the calling task's signals among mask that are set, and clears
// them, without waiting.
ULONG CheckSignal(ULONG mask);

// Waits until at least one signal in mask is set; returns those of mask that
// are set and clears them. While waiting, the task's wait files (below) whose
// signal is in mask are watched. Wait(0) returns 0 at once.
ULONG Wait(ULONG mask);

// Wait files of the calling task: while the task is in Wait (or
// Exec_WaitSignalsAndFds) for a mask that holds signals, and fd is ready for
// events (POLLIN, POLLOUT...), signals are set. A file is watched only by the
// waits whose mask shares a bit with its signals. Adding a file again changes
// its events and signals. The descriptor stays the caller's: remove it before
// closing it. Return FALSE when fd is negative or signals is 0 (Add) or fd
// was not added (Rem).
BOOL Exec_AddWaitFd(int fd, short events, ULONG signals);
BOOL Exec_RemWaitFd(int fd);

// Waits for signals and files together (what a select with a signal mask
// needs): returns when a signal in *signals is set, a file of fds is ready,
// or timeout_ms passed (-1: no limit). On return *signals holds the signals
// of the mask that were set (now cleared) and the revents of fds are filled
// in. When signals are already set, the files are still polled once without
// waiting. The task's wait files are watched as in Wait. Returns the number
// of fds that are ready, or -1 with errno when poll failed (EINTR is retried
// inside). signals may be NULL (no signals).
int Exec_WaitSignalsAndFds(ULONG *signals, struct pollfd *fds, nfds_t count, int timeout_ms);

// The protocol behind the two waits, for a caller that must poll on its own:
// 1. got = Exec_PrepareWait(mask): announces the wait and takes the signals
//    of mask already set (cleared). When got is not 0, call Exec_FinishWait()
//    and use them.
// 2. Otherwise poll Task_WakeFd(NULL) for POLLIN together with your files.
// 3. Exec_FinishWait() ends the wait and drains the eventfd; then take the
//    signals with CheckSignal(mask), and repeat from 1 when none came and you
//    want to go on waiting.
// A signal sent between 1 and 3 always makes the eventfd readable.
[[nodiscard]] ULONG Exec_PrepareWait(ULONG mask);
void Exec_FinishWait();

// Makes SIGINT and SIGTERM raise Ctrl-C in the main task. The handler only
// sets the signal bit and writes the main task's eventfd. Call it from the
// main thread; calling it again changes nothing unless another handler took
// the signals meanwhile, which it then replaces. Returns FALSE when
// sigaction failed.
BOOL Exec_InstallBreakHandler();
