#pragma once
// Message ports: a FIFO of messages owned by one task, which is signalled
// when a message arrives. Messages are records that begin with a Message;
// the sender owns them and gets them back through the reply port.
// PutMsg and ReplyMsg may be called from any thread; GetMsg from any thread
// (normally the owner); WaitPort only by the owner task.
//
// Public ports carry a name and are found with FindPort. The public list has
// a lock of its own; nothing else is stopped while it is held.

#include <pthread.h>

#include "platform/base/List.h"
#include "platform/base/Types.h"
#include "platform/exec/NodeType.h"
#include "platform/exec/Task.h"

struct MsgPort;

struct Message {
    // ln_Type: NT_MESSAGE once put, NT_REPLYMSG once replied; ln_Name and
    // ln_Pri are the sender's.
    Node mn_Node;
    MsgPort *mn_ReplyPort;  // where ReplyMsg sends it; NULL: ReplyMsg only marks it
    UWORD mn_Length;        // the whole record's length, for the sender's use
};

// mp_Flags
constexpr UBYTE PA_SIGNAL = 0x21;  // signal mp_SigTask with mp_SigBit on arrival
constexpr UBYTE PA_IGNORE = 0x22;  // queue only

struct MsgPort {
    // ln_Name: the public name (the caller's string, kept while the port is
    // public); ln_Pri: its place in the public list; ln_Type NT_MSGPORT.
    Node mp_Node;
    UBYTE mp_Flags;
    UBYTE mp_SigBit;   // the owner's signal bit
    Task *mp_SigTask;  // the owner task
    List mp_MsgList;   // the queued messages, guarded by mp_Lock
    pthread_mutex_t mp_Lock;
    ULONG mp_OwnerLife;  // exec's own: which life of the owner's block the signal belongs to
    UBYTE mp_SigLent;    // exec's own: TRUE when the signal is the caller's (Exec_CreateMsgPortOnSignal)
};

// A port of the calling task with a newly allocated signal; NULL when no
// signal is free or memory is out.
[[nodiscard]] MsgPort *CreateMsgPort();

// A port of the calling task that signals with a bit the caller already
// has: a break signal (a reply port that wakes a loop through Ctrl-E) or one
// it allocated itself. DeleteMsgPort leaves that bit allocated. NULL for a
// bit outside 0..31, one the task has not allocated, or no memory.
[[nodiscard]] MsgPort *Exec_CreateMsgPortOnSignal(LONG signalBit);

// Frees the port and its signal. The port must not be public any more (see
// RemPort); messages still queued are left as they are (their senders are
// not told). NULL is ignored.
void DeleteMsgPort(MsgPort *port);

// Appends the message to the port (type NT_MESSAGE) and signals its owner.
void PutMsg(MsgPort *port, Message *message);

// Takes the first message off the port; NULL when the port is empty.
[[nodiscard]] Message *GetMsg(MsgPort *port);

// Marks the message replied (NT_REPLYMSG) and puts it to its reply port;
// without a reply port it is only marked.
void ReplyMsg(Message *message);

// TRUE once the message was replied; safe to ask from any thread while
// another one replies.
[[nodiscard]] BOOL Message_IsReplied(const Message *message);

// Waits (the owner task only) until the port holds a message and returns the
// first one without taking it off.
Message *WaitPort(MsgPort *port);

// Public ports. AddPort makes the port public under mp_Node.ln_Name (which
// the caller sets and keeps), ordered by ln_Pri; RemPort takes it out again.
// FindPort returns the first public port with exactly this name, or NULL.
// Any thread may call them.
void AddPort(MsgPort *port);
void RemPort(MsgPort *port);
[[nodiscard]] MsgPort *FindPort(CONST_STRPTR name);

// Puts the message to the public port of this name while the public list is
// locked, so the port cannot be removed between the look-up and the put.
// Returns FALSE (nothing sent) when no such port exists.
BOOL Exec_PutMsgToPort(CONST_STRPTR name, Message *message);
