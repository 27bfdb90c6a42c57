#pragma once
// Transfer status helpers of the network server: they turn the state of a
// connection into method calls for the displays of its requests (transfer
// gauges, status lines) and into lamp states, always through the cross-task
// method queue (core/MethodQueue.h).
//
// Texts: every text a call carries is copied once into a block of its own
// that lives until the main task has run the calls queued with it: behind
// the display calls a release call is queued to a small object of this
// module, and the queue runs calls in arrival order. So a display never
// reads a text that a later report overwrites, and no text is cut.
//
// Threads: TransferStatus_Init and TransferStatus_Cleanup in the main task;
// the Transfer_ helpers in the network server (any task works); the texts
// are freed in the main task.

#include <cstdarg>
#include <cstdint>

#include "include/AppIds.h"
#include "include/NetIds.h"
#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/IClass.h"

// The display objects' methods the helpers call (MM_TransferGauge_*,
// MM_Browser_SetStatus) are in include/UIIds.def and include/AppIds.def.

// This module's own method, MM_TransferText_Release {id, block}
// (include/NetIds.def): frees a text block once the calls before it ran.

// Lamp states (Transfer_SetLamp).
constexpr LONG TRANSFER_LAMP_OFF = 0;
constexpr LONG TRANSFER_LAMP_CONNECTING = 1;
constexpr LONG TRANSFER_LAMP_CONNECTED = 2;
constexpr LONG TRANSFER_LAMP_RECEIVING = 3;
constexpr LONG TRANSFER_LAMP_STALLED = 4;
constexpr LONG TRANSFER_LAMP_PARKED = 5;

// One request of a connection as the helpers see it.
struct TransferRequestView {
    BOOL closed;             // closed requests get nothing
    Object *progressDisplay; // transfer gauge, or NULL
    Object *statusDisplay;   // status line owner, or NULL
};

using TransferVisit = void (*)(APTR context, const TransferRequestView &request);
// Calls visit for every request of the connection, in list order.
using TransferWalk = void (*)(APTR connection, TransferVisit visit, APTR context);

// What the helpers read of a connection; the connection keeps it current.
struct TransferConnection {
    APTR tc_Connection = nullptr;  // handed to tc_Walk
    TransferWalk tc_Walk = nullptr;// NULL: the connection has no requests
    LONG tc_StatusSlot = -1;       // status board and lamp slot, -1 when none
    int64_t tc_Expected = -1;      // announced length in bytes, -1 (or 0) unknown
    uint64_t tc_Received = 0;      // bytes received
    uint64_t tc_StartTime = 0;     // Transfer_Now() when the body began
    BOOL tc_Stalled = FALSE;       // no data for a while
};

// Makes the release object. FALSE when it cannot be made; then the helpers
// send no text-carrying calls (Busy, Idle and lamps still work). Main task,
// after MethodQueue_Init.
[[nodiscard]] BOOL TransferStatus_Init();

// Frees the release object and every text still waiting for its release.
// Main task, after the network server stopped and after MethodQueue_Exit
// (no queued display call may run any more).
void TransferStatus_Cleanup();

// The number of text blocks waiting for their release (tests, about: pages).
[[nodiscard]] ULONG TransferStatus_PendingTexts();

// MM_TransferGauge_Busy to the progress displays.
void Transfer_NotifyStart(const TransferConnection *connection);
// MM_TransferGauge_Idle to the progress displays.
void Transfer_NotifyEnd(const TransferConnection *connection);
// "(stalled)" while stalled, else the progress with its text (below), to
// the progress displays.
void Transfer_ReportProgress(const TransferConnection *connection);
// MM_Browser_SetStatus with a copy of text to the status displays. NULL is
// ignored.
void Transfer_SetStatus(const TransferConnection *connection, CONST_STRPTR text);
// The same with a text formatted once (printf rules), only when some
// request has a status display.
void Transfer_StatusPrintf(const TransferConnection *connection, CONST_STRPTR format, ...)
    __attribute__((format(printf, 2, 3)));
void Transfer_VStatusPrintf(const TransferConnection *connection, CONST_STRPTR format, va_list args);
// The lamp of the connection's status slot, when it holds one.
void Transfer_SetLamp(const TransferConnection *connection, LONG state);

// The progress text and gauge values: with a known length "<p>%% of <e>K
// (at <r> bytes/s)" (the "%%" survives the gauge's own formatting) with
// maximum = expected and current = received; else "<k>K (at <r> bytes/s)"
// with both 0. elapsed is at least 1 second; sums are 64-bit. The result is
// written to out (size bytes, always terminated); returns the full length.
ULONG Transfer_FormatProgress(int64_t expected, uint64_t received, uint64_t elapsedSeconds, STRPTR out,
                              ULONG size, IPTR *maximum, IPTR *current);

// Seconds on the transfer clock (since program start); tests may replace it
// (NULL restores the program's elapsed clock).
[[nodiscard]] uint64_t Transfer_Now();
void Transfer_SetClock(uint64_t (*clock)());

// Where lamp states go: NetLamps_SetState once the lamps exist. NULL (the
// start) drops them. Any task.
using TransferLampFunction = void (*)(LONG slot, LONG state);
void Transfer_SetLampFunction(TransferLampFunction function);
