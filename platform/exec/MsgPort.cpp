#include "platform/exec/MsgPort.h"

#include <atomic>
#include <mutex>
#include <new>

#include "platform/exec/ExecInternal.h"
#include "platform/exec/Signal.h"

namespace {

// A message's type is written by the thread that puts or replies it and may
// be read by the asker at any time (Message_IsReplied), so it is accessed
// atomically.
void set_type(Message *message, UBYTE type)
{
    std::atomic_ref<UBYTE>(message->mn_Node.ln_Type).store(type, std::memory_order_release);
}

void put(MsgPort *port, Message *message, UBYTE type)
{
    pthread_mutex_lock(&port->mp_Lock);
    AddTail(&port->mp_MsgList, &message->mn_Node);
    // The type last: an asker that sees the reply may take the message at once.
    set_type(message, type);
    // Read while locked: the owner may delete the port as soon as it is unlocked.
    Task *task = port->mp_SigTask;
    ULONG bit = 1u << port->mp_SigBit;
    bool signal = port->mp_Flags == PA_SIGNAL;
    pthread_mutex_unlock(&port->mp_Lock);
    // Control blocks are never freed, so this is safe even if the owner ended.
    if (signal) Signal(task, bit);
}

// The public ports. The lock is never destroyed, for threads that outlive
// main's static destructors.
struct PublicPorts {
    std::mutex lock;
    List list;
    PublicPorts() { NewList(&list); }
};

PublicPorts &public_ports()
{
    static PublicPorts *instance = new PublicPorts;
    return *instance;
}

bool is_public(PublicPorts &ports, MsgPort *port)
{
    for (Node *n = ListFirst(&ports.list); n; n = ListNext(n)) {
        if (n == &port->mp_Node) return true;
    }
    return false;
}

MsgPort *make_port(Task *owner, BYTE bit)
{
    auto *port = new (std::nothrow) MsgPort{};
    if (!port) return nullptr;
    port->mp_Node.ln_Type = NT_MSGPORT;
    port->mp_Flags = PA_SIGNAL;
    port->mp_SigBit = static_cast<UBYTE>(bit);
    port->mp_SigTask = owner;
    port->mp_OwnerLife = owner->tc_Internal->generation.load();
    NewList(&port->mp_MsgList);
    port->mp_MsgList.lh_Type = NT_MESSAGE;
    pthread_mutex_init(&port->mp_Lock, nullptr);
    return port;
}

}  // namespace

namespace execint {

MsgPort *create_port(Task *owner)
{
    BYTE bit = alloc_signal(owner, -1);
    if (bit < 0) return nullptr;
    MsgPort *port = make_port(owner, bit);
    if (!port) free_signal(owner, bit);
    return port;
}

void forget_public_port(MsgPort *port)
{
    PublicPorts &ports = public_ports();
    std::lock_guard<std::mutex> guard(ports.lock);
    if (is_public(ports, port)) Remove(&port->mp_Node);
}

}  // namespace execint

MsgPort *CreateMsgPort() { return execint::create_port(&execint::current()->pr_Task); }

MsgPort *Exec_CreateMsgPortOnSignal(LONG signalBit)
{
    if (signalBit < 0 || signalBit > 31) return nullptr;
    Task *owner = &execint::current()->pr_Task;
    if (!(owner->tc_SigAlloc.load() & (1u << signalBit))) return nullptr;
    MsgPort *port = make_port(owner, static_cast<BYTE>(signalBit));
    if (port) port->mp_SigLent = TRUE;
    return port;
}

void DeleteMsgPort(MsgPort *port)
{
    if (!port) return;
    // A port deleted while still public would leave FindPort a dangling entry.
    execint::forget_public_port(port);
    if (!port->mp_SigLent) execint::free_signal_of_life(port->mp_SigTask, port->mp_SigBit, port->mp_OwnerLife);
    pthread_mutex_destroy(&port->mp_Lock);
    delete port;
}

void PutMsg(MsgPort *port, Message *message) { put(port, message, NT_MESSAGE); }

Message *GetMsg(MsgPort *port)
{
    pthread_mutex_lock(&port->mp_Lock);
    Node *node = RemHead(&port->mp_MsgList);
    pthread_mutex_unlock(&port->mp_Lock);
    return reinterpret_cast<Message *>(node);
}

void ReplyMsg(Message *message)
{
    if (!message) return;
    MsgPort *reply = message->mn_ReplyPort;
    if (reply) {
        put(reply, message, NT_REPLYMSG);
    } else {
        set_type(message, NT_REPLYMSG);
    }
}

BOOL Message_IsReplied(const Message *message)
{
    auto &type = const_cast<UBYTE &>(message->mn_Node.ln_Type);
    return std::atomic_ref<UBYTE>(type).load(std::memory_order_acquire) == NT_REPLYMSG ? TRUE : FALSE;
}

Message *WaitPort(MsgPort *port)
{
    for (;;) {
        pthread_mutex_lock(&port->mp_Lock);
        Node *head = ListFirst(&port->mp_MsgList);
        pthread_mutex_unlock(&port->mp_Lock);
        if (head) return reinterpret_cast<Message *>(head);
        Wait(1u << port->mp_SigBit);
    }
}

void AddPort(MsgPort *port)
{
    if (!port) return;
    PublicPorts &ports = public_ports();
    std::lock_guard<std::mutex> guard(ports.lock);
    if (is_public(ports, port)) return;
    Enqueue(&ports.list, &port->mp_Node);
}

void RemPort(MsgPort *port)
{
    if (port) execint::forget_public_port(port);
}

MsgPort *FindPort(CONST_STRPTR name)
{
    if (!name) return nullptr;
    PublicPorts &ports = public_ports();
    std::lock_guard<std::mutex> guard(ports.lock);
    return reinterpret_cast<MsgPort *>(FindName(&ports.list, name));
}

BOOL Exec_PutMsgToPort(CONST_STRPTR name, Message *message)
{
    if (!name || !message) return FALSE;
    PublicPorts &ports = public_ports();
    std::lock_guard<std::mutex> guard(ports.lock);
    auto *port = reinterpret_cast<MsgPort *>(FindName(&ports.list, name));
    if (!port) return FALSE;
    PutMsg(port, message);
    return TRUE;
}
