#pragma once
// TransferGaugeClass (Group.mui): the status-bar gauge of one browser window
// and the progress display of its transfer requests. A page group of three
// pages: 0 empty (idle), 1 a Gauge.mui with the progress text (progress),
// 2 a Busy.mcc bar (busy). The network server's transfer status helpers
// (net/TransferStatus.h) reach it only through the method queue; the object
// drops its queued calls when it is disposed of.
//
// The texts are copied; a text is the gauge's info text, whose only
// placeholder is the value ("%%" shows "%"), so no outside text is ever a
// format.
//
// Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// Modes (TransferGauge_Mode).
constexpr ULONG TRANSFERGAUGE_IDLE = 0;
constexpr ULONG TRANSFERGAUGE_PROGRESS = 1;
constexpr ULONG TRANSFERGAUGE_BUSY = 2;

// MM_TransferGauge_Busy {id}, MM_TransferGauge_Idle {id}.
struct MP_TransferGauge_Busy {
    IPTR MethodID;
};
using MP_TransferGauge_Idle = MP_TransferGauge_Busy;
// MM_TransferGauge_Progress {id, maximum, current, text}: text may be NULL
// (empty); it is read during the call only.
struct MP_TransferGauge_Progress {
    IPTR MethodID;
    IPTR maximum;
    IPTR current;
    CONST_STRPTR text;
};
// MM_TransferGauge_Text {id, text}: the info text; the page stays.
struct MP_TransferGauge_Text {
    IPTR MethodID;
    CONST_STRPTR text;
};

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL TransferGauge_CreateClass();
void TransferGauge_DeleteClass();
[[nodiscard]] MUI_CustomClass *TransferGauge_GetClass();

/// For tests and the window: the mode (the page shown) and the gauge child.
[[nodiscard]] ULONG TransferGauge_Mode(Object *gauge);
[[nodiscard]] Object *TransferGauge_Gauge(Object *gauge);
/// The last text given (whole).
[[nodiscard]] CONST_STRPTR TransferGauge_Text(Object *gauge);
