// The resolver processes: start, the serving loop, the hand-off of lookup
// messages, and stop. See DnsServer.h.

#include "net/DnsServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/Latin1.h"
#include "platform/exec/Process.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"

namespace {

struct ResolverSlot {
    MsgPort *port = nullptr;     // hand-off lock; NULL while the resolver does not serve
    bool started = false;        // hand-off lock; the resolver got as far as making its port
    std::string lastName;        // hand-off lock; the name it looks up or looked up last
    Process *process = nullptr;  // only the starting/stopping task
};

// A program that ends without stopping its resolvers leaves them running
// while the static objects are destroyed, so what they share is never
// destroyed.
std::mutex &g_handoff = *new std::mutex;
std::condition_variable &g_startedChanged = *new std::condition_variable;
ResolverSlot (&g_slots)[DNS_SERVER_COUNT] = *new ResolverSlot[1][DNS_SERVER_COUNT];
ULONG g_next = 0;  // hand-off lock: the round-robin turn
std::atomic<bool> g_stop{false};
std::atomic<DnsLookupFunction> g_lookup{nullptr};
LONG g_running = 0;      // only the starting/stopping task: resolvers serving
bool g_started = false;  // only the starting/stopping task: processes made, not yet stopped

LONG standard_lookup(CONST_STRPTR host, HostLookupResult &out)
{
    return HostLookup_Resolve(host, AF_UNSPEC, out);
}

// The cache first; on a miss a numeric host becomes its own one-address
// result, any other name goes to the look-up function. A definite "no such
// host" is remembered; a failure of the name server is not, so a retry asks
// again.
DnsHostEntry *resolve(CONST_STRPTR host)
{
    if (!host || !*host)
        return nullptr;
    if (DnsHostEntry *entry = Dns_FindHost(host))
        return entry;
    if (Dns_FindFailure(host))
        return nullptr;
    HostLookupResult result;
    HostAddress numeric;
    if (HostLookup_Numeric(host, numeric)) {
        result.canonicalName = host;
        result.addresses.push_back(numeric);
    } else {
        DnsLookupFunction lookup = g_lookup.load(std::memory_order_acquire);
        LONG outcome = (lookup ? lookup : standard_lookup)(host, result);
        if (outcome != HOSTLOOKUP_OK || result.addresses.empty()) {
            if (outcome == HOSTLOOKUP_NOT_FOUND)
                Dns_AddFailure(host);
            return nullptr;
        }
    }
    return Dns_AddHost(host, result);
}

void reply_unresolved(Message *message)
{
    reinterpret_cast<DnsLookupMsg *>(message)->dl_Result = nullptr;
    ReplyMsg(message);
}

// The slot of the calling resolver from the last character of its name.
LONG own_slot()
{
    CONST_STRPTR name = FindTask(nullptr)->tc_Node.ln_Name;
    if (!name || !*name)
        return -1;
    LONG number = name[strlen(name) - 1] - '0';
    return number >= 1 && number <= DNS_SERVER_COUNT ? number - 1 : -1;
}

}  // namespace

void Dns_SetLookupFunction(DnsLookupFunction function)
{
    g_lookup.store(function, std::memory_order_release);
}

LONG Dns_ServerMain()
{
    LONG index = own_slot();
    if (index < 0)
        return 20;
    ResolverSlot &slot = g_slots[index];
    MsgPort *port = CreateMsgPort();
    {
        std::lock_guard<std::mutex> lock(g_handoff);
        slot.port = port;
        slot.started = true;
    }
    g_startedChanged.notify_all();
    if (!port)
        return 20;

    ULONG portMask = 1u << port->mp_SigBit;
    while (!g_stop.load(std::memory_order_acquire)) {
        Wait(portMask | SIGBREAKF_CTRL_C);
        // Stop is checked between messages so a long queue does not hold up
        // the shut-down; what is left is replied below.
        while (!g_stop.load(std::memory_order_acquire)) {
            Message *message = GetMsg(port);
            if (!message)
                break;
            auto *lookup = reinterpret_cast<DnsLookupMsg *>(message);
            lookup->dl_Result = resolve(lookup->dl_Host);
            ReplyMsg(message);
        }
    }

    // No sender reaches the port once it is out of the slot; then whatever
    // is queued is answered.
    {
        std::lock_guard<std::mutex> lock(g_handoff);
        slot.port = nullptr;
    }
    while (Message *message = GetMsg(port))
        reply_unresolved(message);
    DeleteMsgPort(port);
    return 0;
}

LONG Dns_StartServers()
{
    if (g_started)
        return g_running;
    g_started = true;
    g_stop.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(g_handoff);
        for (ResolverSlot &slot : g_slots) {
            slot.started = false;
            slot.lastName.clear();
        }
        g_next = 0;
    }
    for (LONG i = 0; i < DNS_SERVER_COUNT; i++) {
        char name[32];
        snprintf(name, sizeof name, "T's DNS Server %d", int(i + 1));
        TagItem tags[] = {{NP_Name, IPTR(name)},
                          {NP_Priority, IPTR(DNS_SERVER_PRIORITY)},
                          {NP_Entry, IPTR(&Dns_ServerMain)},
                          {NP_Joinable, TRUE},
                          {TAG_DONE, 0}};
        g_slots[i].process = CreateNewProc(tags);
    }

    // Wait until every resolver that was made has its port (or gave up).
    std::unique_lock<std::mutex> lock(g_handoff);
    g_startedChanged.wait_for(lock, std::chrono::seconds(5), [] {
        for (const ResolverSlot &slot : g_slots)
            if (slot.process && !slot.started)
                return false;
        return true;
    });
    LONG running = 0;
    for (const ResolverSlot &slot : g_slots)
        if (slot.port)
            running++;
    g_running = running;
    return running;
}

void Dns_StopServers()
{
    g_stop.store(true, std::memory_order_release);
    for (ResolverSlot &slot : g_slots)
        if (slot.process)
            Signal(&slot.process->pr_Task, SIGBREAKF_CTRL_C);
    for (ResolverSlot &slot : g_slots) {
        if (slot.process)
            WaitForProcess(slot.process);
        slot.process = nullptr;
    }
    std::lock_guard<std::mutex> lock(g_handoff);
    for (ResolverSlot &slot : g_slots) {
        slot.port = nullptr;
        slot.started = false;
        slot.lastName.clear();
    }
    g_running = 0;
    g_started = false;
}

void Dns_SendRequest(DnsLookupMsg *message)
{
    if (!message)
        return;
    CONST_STRPTR host = message->dl_Host;
    std::unique_lock<std::mutex> lock(g_handoff);
    LONG chosen = -1;
    if (host && *host) {
        for (LONG i = 0; i < DNS_SERVER_COUNT && chosen < 0; i++)
            if (!g_slots[i].lastName.empty() && Stricmp(g_slots[i].lastName.c_str(), host) == 0)
                chosen = i;
    }
    if (chosen < 0) {
        chosen = LONG(g_next);
        g_next = (g_next + 1) % DNS_SERVER_COUNT;
    }
    ResolverSlot &slot = g_slots[chosen];
    if (slot.port) {
        // The name is bound to the resolver at hand-off, so a second look-up
        // of the same new name queues behind the first and then hits the
        // cache instead of asking the name server twice.
        if (host && *host)
            slot.lastName = host;
        PutMsg(slot.port, &message->dl_Message);
        return;
    }
    lock.unlock();
    reply_unresolved(&message->dl_Message);
}
