#pragma once
// NetStatusWindowClass (Window.mui, 'NETI'): the network status window, one
// row per connection slot (PREF_NET_MAXCONNECTIONS at creation, 1 to 32):
// its number, a gauge with the slot's text and byte counts, and a Stop
// button, enabled while the slot is active, that aborts that slot's
// connection. The network server reaches the window only through the
// method queue (net/NetStatusBoard.h queues {slot}); each method reads the
// slot back as a snapshot. Stop remembers the slot's generation, so a slot
// given to another connection meanwhile is left alone.
//
// One window at a time, made on first use and disposed when closed.
//
// Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

constexpr IPTR NETSTATUSWINDOW_ID = 0x4E455449;  // NETI

[[nodiscard]] BOOL NetStatusWindow_CreateClass();
void NetStatusWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *NetStatusWindow_GetClass();

/// Opens the window through MM_App_OpenNetworkStatus, which makes it (a
/// member of App_Object) when there is none with the maker that
/// NetStatusWindow_CreateClass installs; beeps when it cannot be made. The
/// window or NULL.
Object *NetStatusWindow_Open();

/// For tests: the rows built, and a row's label (0), gauge (1) or Stop
/// button (2); NULL otherwise.
[[nodiscard]] ULONG NetStatusWindow_Rows(Object *window);
[[nodiscard]] Object *NetStatusWindow_Part(Object *window, ULONG row, ULONG index);
