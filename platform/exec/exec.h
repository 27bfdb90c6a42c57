#pragma once
// Everything of exec: tasks and processes, signals, message ports,
// semaphores, memory, pools and low-memory handlers.

#include "platform/exec/MemHandler.h"
#include "platform/exec/Memory.h"
#include "platform/exec/MsgPort.h"
#include "platform/exec/NodeType.h"
#include "platform/exec/Pool.h"
#include "platform/exec/Process.h"
#include "platform/exec/Signal.h"
#include "platform/exec/SignalSemaphore.h"
#include "platform/exec/Task.h"
