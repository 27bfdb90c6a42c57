#pragma once
// The socket library: every header of platform/bsdsocket, and its opening
// by name. Programs open "bsdsocket.library" (version 3 or less) with
// OpenLibrary once BsdSocket_Install has registered it; the calls
// themselves are plain functions (Socket.h, WaitSelect.h, SocketBaseTags.h,
// HostLookup.h) and need no library base.
//
// An opening is a token: sockets belong to the process, not to an opening,
// so closing the library closes no socket (close them with CloseSocket).

#include "platform/base/Types.h"
#include "platform/bsdsocket/HostLookup.h"
#include "platform/bsdsocket/Socket.h"
#include "platform/bsdsocket/SocketBaseTags.h"
#include "platform/bsdsocket/WaitSelect.h"

constexpr const char *BSDSOCKET_LIBRARY_NAME = "bsdsocket.library";
constexpr UWORD BSDSOCKET_LIBRARY_VERSION = 4;
constexpr UWORD BSDSOCKET_LIBRARY_REVISION = 0;

// Registers the built-in library (once; later calls change nothing).
// Returns TRUE when it is registered. Any thread may call it.
BOOL BsdSocket_Install(void);
