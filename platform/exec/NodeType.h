#pragma once
// Node types that exec writes into ln_Type of its records. The values are
// this system's own; only their identity matters (a message's type tells
// whether it has been replied).

#include "platform/base/Types.h"

constexpr UBYTE NT_UNKNOWN = 0;
constexpr UBYTE NT_TASK = 0x61;
constexpr UBYTE NT_PROCESS = 0x62;
constexpr UBYTE NT_MESSAGE = 0x63;    // sent, not yet replied
constexpr UBYTE NT_REPLYMSG = 0x64;   // replied (ReplyMsg)
constexpr UBYTE NT_FREEMSG = 0x65;    // taken off a port, never replied
constexpr UBYTE NT_MSGPORT = 0x66;
constexpr UBYTE NT_SEMAPHORE = 0x67;
constexpr UBYTE NT_SIGNALSEM = NT_SEMAPHORE;
constexpr UBYTE NT_INTERRUPT = 0x68;
constexpr UBYTE NT_MEMORY = 0x69;
